#pragma once

// The input format the UDF fuzzers share, so that one corpus feeds the reader and the
// typesetter: first byte odd -> the rest is content.xml, stored in a zip here; even -> the
// rest is the whole file. Bit 1 of the first byte picks the typesetter's plain mode.

#include <QBuffer>
#include <QByteArray>
#include <quazip.h>
#include <quazipfile.h>

#include <cstddef>
#include <cstdint>

namespace kovnel::fuzz {

inline QByteArray udfFile(const uint8_t *data, size_t size)
{
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (!(data[0] & 1))
        return rest;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    QuaZipFile f(&zip);
    f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("content.xml")), nullptr, 0, 0 /* stored */);
    f.write(rest);
    f.close();
    zip.close();
    return buffer.data();
}

} // namespace kovnel::fuzz
