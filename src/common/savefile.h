#pragma once

class QSaveFile;
class QString;

namespace SaveFile {

// The one way every file the program writes is put in place. QSaveFile (Qt 6.4) commits even
// when flushing its buffer failed, for example on a full disk, which would put a truncated file
// in place of the old one; the explicit flush first catches that. written says whether the
// content went out whole. On failure the new file is dropped, the old one stays, and *reason
// (when given) gets the real cause: the system's word for it, taken before cancelWriting() puts
// its own text in its place, and never an errno left over from some earlier call.
bool commit(QSaveFile &file, bool written, QString *reason);

} // namespace SaveFile
