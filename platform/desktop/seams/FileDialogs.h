#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tovik::platform {

// Asks the person for a folder or a file. Each call waits until the dialog is closed; none
// when it was cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    virtual std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) = 0;
    // filter: Qt's name filter ("Workspace files (*.tovik)"); empty for any file.
    virtual std::optional<QString> chooseFile(const QString& title, const QString& startFolder,
                                              const QString& filter) = 0;
    // suggestedPath: the folder and file name the dialog starts with.
    virtual std::optional<QString> chooseSaveLocation(const QString& title, const QString& suggestedPath,
                                                      const QString& filter) = 0;
};

// The desktop's own dialogs, through Qt (a portal's or the platform theme's where there is one).
class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override;
    std::optional<QString> chooseFile(const QString& title, const QString& startFolder,
                                      const QString& filter) override;
    std::optional<QString> chooseSaveLocation(const QString& title, const QString& suggestedPath,
                                              const QString& filter) override;
};

// Answers with what the test queued, in order (none once the queue is empty: cancelled), and
// records every request.
class FakeFileDialogs final : public FileDialogs {
public:
    enum class Kind { Folder, File, Save };
    struct Request {
        Kind kind;
        QString title;
        QString start;
        QString filter;
        bool operator==(const Request&) const = default;
    };

    std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override {
        return answer({Kind::Folder, title, startFolder, {}});
    }
    std::optional<QString> chooseFile(const QString& title, const QString& startFolder,
                                      const QString& filter) override {
        return answer({Kind::File, title, startFolder, filter});
    }
    std::optional<QString> chooseSaveLocation(const QString& title, const QString& suggestedPath,
                                              const QString& filter) override {
        return answer({Kind::Save, title, suggestedPath, filter});
    }

    QList<std::optional<QString>> answers;
    QList<Request> requests;

private:
    std::optional<QString> answer(Request request) {
        requests.append(std::move(request));
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};

} // namespace tovik::platform
