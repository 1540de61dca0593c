#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a table test after its `name` field, so a failure says which row broke.
struct CaseName {
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case> &info) const
    {
        return std::string(info.param.name);
    }
};
