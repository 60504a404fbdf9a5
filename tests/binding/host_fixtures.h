#pragma once
// The host's side of the conversation, as small as each test needs it: audio
// buffers with their ProcessData (AudioBlock) and state streams with the quirks real
// hosts have (HostStream), both in tests/support; event lists, attribute lists for
// the channel context, a component handler without group edits, the plug frame
// (RecordingFrame, tests/support) and the host objects' context.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio_block.h"
#include "host_stream.h"
#include "recording_frame.h"
#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/base/ibstream.h"
#include "base/source/fstring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "ref_counted.h"

namespace cranzel::test {

class EventList final : public host::RefCounted<EventList, Steinberg::Vst::IEventList> {
public:
    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override {
        if (index < 0 || index >= getEventCount()) return Steinberg::kInvalidArgument;
        e = events[static_cast<std::size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override {
        events.push_back(e);
        return Steinberg::kResultOk;
    }
    std::vector<Steinberg::Vst::Event> events;
};

class AttributeList final : public host::RefCounted<AttributeList, Steinberg::Vst::IAttributeList> {
public:
    Steinberg::tresult PLUGIN_API setInt(AttrID id, Steinberg::int64 value) override;
    Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override;
    Steinberg::tresult PLUGIN_API setFloat(AttrID, double) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API getFloat(AttrID, double&) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setString(AttrID id, const Steinberg::Vst::TChar* string) override;
    Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string,
                                            Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API setBinary(AttrID, const void*, Steinberg::uint32) override {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API getBinary(AttrID, const void*&, Steinberg::uint32&) override {
        return Steinberg::kResultFalse;
    }

private:
    std::map<std::string, Steinberg::int64> ints_;
    std::map<std::string, std::basic_string<Steinberg::Vst::TChar>> strings_;
};

// A host application whose name is any UTF-16 text.
class WideNameHost final : public host::RefCounted<WideNameHost, Steinberg::Vst::IHostApplication> {
public:
    explicit WideNameHost(std::basic_string<Steinberg::Vst::TChar> name) : name_(std::move(name)) {}
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }

private:
    std::basic_string<Steinberg::Vst::TChar> name_;
};

// A component handler of a host without group edits (no IComponentHandler2).
class PlainHandler final : public host::RefCounted<PlainHandler, Steinberg::Vst::IComponentHandler> {
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override {
        performed.push_back({id, value});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

    std::vector<std::pair<Steinberg::Vst::ParamID, double>> performed;
};

// A UTF-16 text the plug-in filled in, as UTF-8 for the comparisons.
inline std::string Narrow(const Steinberg::Vst::TChar* text) { return Steinberg::String(text).text8(); }

// Little-endian bytes of doubles, as the parameter chunk stores them.
std::vector<uint8_t> DoubleBytes(const std::vector<double>& values);

}  // namespace cranzel::test
