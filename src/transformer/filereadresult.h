#pragma once

#include <QString>

// How reading a measurement or object file ended, for the caller to decide what to keep and what
// to tell the user.
struct FileReadResult
{
    bool opened = false;
    bool parseError = false; // reading stopped at malformed or truncated XML
    QString reason;          // the file's or the parser's error text
    qint64 line = 0;         // position of the parse error
    qint64 column = 0;

    bool isComplete() const { return opened && !parseError; }
};
