/*
 * Runs the request as a short-work job and posts back only a refusal: its sentence reaches the
 * model on the context's thread, and a model destroyed meanwhile is skipped through the QPointer
 * checked there.
 */
#include "app/model/DesktopRequest.h"

#include "app/model/AppModel.h"
#include "app/model/BackgroundJob.h"

#include <QPointer>

namespace tovik {

void requestFromDesktop(QObject* context, AppModel* model, std::function<platform::Outcome()> request) {
    BackgroundJob::spawn(context, [request = std::move(request),
                                   model = QPointer<AppModel>(model)](const BackgroundJob::Post& post) {
        const platform::Outcome outcome = request();
        if (outcome.succeeded())
            return;
        qCInfo(jobsLog, "The desktop refused a request: %s", qPrintable(outcome.failure()));
        post([model, sentence = outcome.failure()] {
            if (model)
                model->setLastFailure(sentence);
        });
    });
}

} // namespace tovik
