#pragma once

#include "platform/system/FileDescriptor.h"

#include <QString>

#include <optional>

// The per-user folders for sockets and short-lived private files.
namespace tovik::platform::RuntimeFolder {

// $XDG_RUNTIME_DIR when it is an absolute path to an existing folder; none otherwise.
std::optional<QString> user();

// This application's private folder: "DozadAzazevav" in the user's runtime folder, else
// /tmp/DozadAzazevav-<uid>. Only its path; openPrivate() creates and checks it.
QString application();

// Why a folder was not taken as private.
enum class Refusal {
    None,
    SystemError,      // errno says why (it could not be made or opened)
    SymbolicLink,     // the name is a link: someone could point it anywhere
    NotAFolder,       // something else has the name
    OtherOwner,       // it belongs to another user
    WritableByOthers, // others could put or swap files in it
};

struct Opened {
    FileDescriptor folder; // open when refusal is None
    Refusal refusal = Refusal::None;
    int error = 0; // with SystemError
};

// Opens the folder, creating it (mode 0700) when absent, and makes sure nobody else can put or
// swap files in it: /tmp is shared by every user of the machine.
Opened openPrivate(const QString& folder);

} // namespace tovik::platform::RuntimeFolder
