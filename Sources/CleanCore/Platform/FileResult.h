#pragma once

#include "FileError.h"

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace CleanCore {

// Either the value of a successful file operation or its error. Test with ok() (or as a bool) first;
// value() and error() assert on the wrong side.
template <typename T> class FileResult {
public:
    FileResult(T value)
        : m_data(std::in_place_index<0>, std::move(value))
    { }
    FileResult(FileError error)
        : m_data(std::in_place_index<1>, std::move(error))
    { }

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const &
    {
        assert(ok());
        return std::get<0>(m_data);
    }
    T &value() &
    {
        assert(ok());
        return std::get<0>(m_data);
    }
    T &&value() &&
    {
        assert(ok());
        return std::get<0>(std::move(m_data));
    }
    const FileError &error() const
    {
        assert(!ok());
        return std::get<1>(m_data);
    }

private:
    std::variant<T, FileError> m_data;
};

// Success carries nothing; the default-constructed result is a success.
template <> class FileResult<void> {
public:
    FileResult() = default;
    FileResult(FileError error)
        : m_error(std::move(error))
    { }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const FileError &error() const
    {
        assert(!ok());
        return *m_error;
    }

private:
    std::optional<FileError> m_error;
};

} // namespace CleanCore
