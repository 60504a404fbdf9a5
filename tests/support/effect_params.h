#pragma once
// The plug-in's five parameters as real objects, for tests that run the block
// processing without the plug-in class.

#include <array>
#include <cstddef>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "framework/param.h"

namespace cranzel::test {

// Real parameter objects initialised from the plug-in's table.
class TestParams {
public:
    TestParams() {
        auto paramAt = [this](int index) { return &params_[static_cast<std::size_t>(index)]; };
        InitCranzelParams(paramAt);
        refs_ = CollectBlockParams(paramAt);
    }
    IParam& operator[](int index) { return params_[static_cast<std::size_t>(index)]; }
    void Set(int index, double value) { params_[static_cast<std::size_t>(index)].SetValue(value); }
    CranzelDsp::BlockParams View() const { return CranzelDsp::BlockParams(refs_); }

private:
    std::array<IParam, kNumParams> params_;
    BlockParamRefs refs_{};
};

}  // namespace cranzel::test
