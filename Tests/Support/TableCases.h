#pragma once

// Helpers for table tests: a readable name for each case, and readable fields when one fails.

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

// Names each case after its `name` field, so the test list says which row is which.
struct CaseName {
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case> &info) const
    {
        return std::string(info.param.name);
    }
};

// Writes a case as "Name { field = value, ... }" for a case type's PrintTo:
//   CaseFields(out, c.name).field("minSize", c.minSize).field("groups", c.groups);
class CaseFields {
public:
    CaseFields(std::ostream *out, const std::string &name)
        : m_out(out)
    {
        *m_out << name << " {";
    }
    CaseFields(const CaseFields &) = delete;
    CaseFields &operator=(const CaseFields &) = delete;
    ~CaseFields() { *m_out << (m_first ? "}" : " }"); }

    template <typename Value> CaseFields &field(const char *label, const Value &value)
    {
        *m_out << (m_first ? " " : ", ") << label << " = ";
        // The Qt printers by name: left to GoogleTest's own lookup, a text came out as a list of
        // 2-byte objects in some test files.
        if constexpr (
            std::is_same_v<Value,
                QString> || std::is_same_v<Value, QStringList> || std::is_same_v<Value, QByteArray> || std::is_same_v<Value, QVariant>)
            ::PrintTo(value, m_out);
        else
            *m_out << testing::PrintToString(value);
        m_first = false;
        return *this;
    }

private:
    std::ostream *m_out;
    bool m_first = true;
};
