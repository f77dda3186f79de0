#pragma once

#include <QByteArray>
#include <QString>

// Text files from spreadsheets and other instruments' programs come in whatever encoding their
// machine used. A byte order mark decides (UTF-8, UTF-16 little or big endian); without one, bytes
// that are valid UTF-8 are UTF-8, and anything else is Windows-1251, which is what a Russian
// Windows writes. Reading a Windows-1251 file as UTF-8 would turn every Cyrillic letter of a
// header into a replacement character, and the units with it.
namespace CsvImportEncoding {

enum class Encoding { Utf8, Utf8Bom, Utf16LittleEndian, Utf16BigEndian, Windows1251 };

struct Decoded
{
    QString text; // without the byte order mark
    Encoding encoding = Encoding::Utf8;
};

Decoded decode(const QByteArray &bytes);
// The bytes read in the given encoding, as the user chose it; a byte order mark is passed over.
QString decodeAs(const QByteArray &bytes, Encoding encoding);

// The encoding's usual name, as a preview shows it ("UTF-8", "UTF-16LE", "Windows-1251").
QString name(Encoding encoding);

} // namespace CsvImportEncoding
