/*
 * Converts Windows-1251 text to and from QString by way of UTF-8, and converts platform path bytes
 * to and from QString through QFile's file-name encoding, so paths never pass through the code
 * page.
 */
#include "core/qtext.h"

#include "core/cp1251.h"

#include <QFile>

namespace kv::core {

QString toQString(std::string_view cp1251) {
    const std::string utf8 = toUtf8(cp1251);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString& text) {
    return fromUtf8(text.toStdString());
}

QString pathToQString(std::string_view platformPath) {
    return QFile::decodeName(QByteArray(platformPath.data(), static_cast<qsizetype>(platformPath.size())));
}

std::string pathFromQString(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace kv::core
