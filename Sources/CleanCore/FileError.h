#pragma once

#include <QString>

#include <stdexcept>

namespace CleanCore {

// A system call on a file failed. Carries the errno value and the path; the Russian description
// for the user is built from errorCode() by the platform's error texts.
class FileError : public std::runtime_error {
public:
    FileError(int errorCode, QString path);

    int errorCode() const { return m_errorCode; }
    const QString &path() const { return m_path; }

private:
    int m_errorCode;
    QString m_path;
};

} // namespace CleanCore
