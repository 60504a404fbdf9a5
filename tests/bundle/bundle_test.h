#pragma once
// The fixture every bundle suite starts from: the bundle loaded for the test, its
// factory, and instances made through it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundle_under_test.h"
#include "plugin_instance.h"

namespace cranzel::test {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        bundle_ = LoadBundle(error);
        ASSERT_TRUE(bundle_.module) << error;
    }

    Steinberg::IPluginFactory& Factory() const { return *bundle_.module->Factory(); }
    Steinberg::FUnknown* HostContext() const { return bundle_.context.get(); }

    // An initialized instance; null (and a failed test) when the bundle cannot make one.
    std::unique_ptr<PluginInstance> NewInstance() const {
        std::string error;
        auto instance = PluginInstance::Create(Factory(), HostContext(), error);
        if (!instance) ADD_FAILURE() << error;
        return instance;
    }

    LoadedBundle bundle_;
};

// A bundle suite that works on one initialized instance, made fresh for each test.
class InstanceTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        if (HasFatalFailure()) return;
        instance_ = NewInstance();
        ASSERT_TRUE(instance_);
    }

    std::unique_ptr<PluginInstance> instance_;
};

}  // namespace cranzel::test
