#pragma once

class QFile;
class QString;

namespace RegularFile {

enum class Outcome { Opened, NotOrdinary, Unreadable };

// Opens the file for reading only when it, or the target of the link it is, is an ordinary file.
// A pipe waits for a writer and a device such as /dev/zero never ends: either would hold the
// caller for good. The type is checked on the opened descriptor too, so a file swapped for a
// pipe between the look and the open is refused as well. On Unreadable, *reason is the system's.
Outcome open(QFile &file, QString *reason);

// open() for a file the user chose: true when it opened, otherwise *reason says why in the
// user's words ("this is not an ordinary file (...)" or the system's reason).
bool openChosen(QFile &file, QString *reason);

} // namespace RegularFile
