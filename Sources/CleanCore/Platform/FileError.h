#pragma once

#include <QString>

#include <utility>

namespace CleanCore {

// A failed file-system call: the system error code (errno) and the path it concerned.
class FileError {
public:
    FileError(int code, QString path)
        : m_code(code)
        , m_path(std::move(path))
    { }

    int code() const { return m_code; }
    const QString &path() const { return m_path; }
    // Russian text of the error without the path (see ErrorText::description).
    QString localizedDescription() const;
    bool isPermissionError() const;

private:
    int m_code;
    QString m_path;
};

} // namespace CleanCore
