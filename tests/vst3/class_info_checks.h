#pragma once
// Checks shared by the factory suites: byte-for-byte comparison of the fixed-size
// class descriptions, and the refusals every class-info call owes a host that asks
// for a class the factory does not have or passes no result.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "pluginterfaces/base/ipluginbase.h"

namespace cranzel::test {

// The descriptions are plain fixed-size records: equal means equal in every byte.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Each of the three class-info calls refuses every index in `badIndexes` and a null result.
inline void ExpectClassInfoRefusals(Steinberg::IPluginFactory& factory, Steinberg::IPluginFactory2& factory2,
                                    Steinberg::IPluginFactory3& factory3,
                                    std::initializer_list<Steinberg::int32> badIndexes) {
    using Steinberg::kInvalidArgument;
    Steinberg::PClassInfo info;
    Steinberg::PClassInfo2 info2;
    Steinberg::PClassInfoW infoW;
    for (Steinberg::int32 index : badIndexes) {
        SCOPED_TRACE(index);
        EXPECT_EQ(factory.getClassInfo(index, &info), kInvalidArgument);
        EXPECT_EQ(factory2.getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(factory3.getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ(factory.getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory2.getClassInfo2(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory3.getClassInfoUnicode(0, nullptr), kInvalidArgument);
}

}  // namespace cranzel::test
