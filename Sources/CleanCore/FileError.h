#pragma once

#include <QString>

#include <stdexcept>

namespace CleanCore {

// A system call on a file failed. Carries the errno value and the path. Thrown by hashing, and returned
// as the error side of the file manager's results (FileResult).
class FileError : public std::runtime_error {
public:
    FileError(int errorCode, QString path);

    int errorCode() const { return m_errorCode; }
    const QString &path() const { return m_path; }
    // Russian text of the error without the path (ErrorText::description), to follow a prefix ending in ": ".
    QString localizedDescription() const;
    // EACCES or EPERM (ErrorText::isPermissionError).
    bool isPermissionError() const;

private:
    int m_errorCode;
    QString m_path;
};

} // namespace CleanCore
