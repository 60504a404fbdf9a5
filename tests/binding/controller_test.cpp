// What the host sees of the parameters: their infos, text and value conversions,
// the host setting values, and the editor's gestures reaching the host.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pluginterfaces/base/fstrdefs.h"
#include "component_handler.h"
#include "vst3/vst3_cranzel.h"
#include "host_fixtures.h"
#include "pluginterfaces/base/ustring.h"
#include "test_plug.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Kind = host::HandlerEvent::Kind;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// owned() takes over the reference that new creates, so the pointer releases the plug-in when a
// test ends. initialize is checked with EXPECT because ASSERT cannot return from a function that
// yields a value; after a failure the test goes on with the plug-in as it is.
Steinberg::IPtr<Cranzel> InitializedCranzel() {
    auto plug = Steinberg::owned(new Cranzel());
    EXPECT_EQ(plug->initialize(nullptr), kResultOk);
    return plug;
}

// getParameterInfo counts positions in the list, while the other calls take ids. The bypass sits
// at index 0 with id 65536, so plug-in parameter n sits at index n + 1 but keeps n as its id.
TEST(ParameterInfo, BypassFirstThenTheFiveParametersByIndex) {
    auto plug = InitializedCranzel();
    struct Expected {
        Vst::ParamID id;
        const char* title;
        const char* units;
        Steinberg::int32 stepCount;
        double defaultNormalized;
        Steinberg::int32 flags;
    };
    // In the SDK's flags 0x10009 is kIsBypass (0x10000) + kIsList (8) + kCanAutomate (1), and the
    // plain 1 is kCanAutomate alone. A step count of 1 makes a switch, 0 a continuous value.
    const Expected expected[] = {
        {65536, "Bypass", "", 1, 0.0, 0x10009}, {0, "Resolution", "%", 0, 0.5, 1}, {1, "Downsample", "%", 0, 0.5, 1},
        {2, "Gate Rate", "%", 0, 0.0, 1},       {3, "Mix", "%", 0, 0.5, 1},        {4, "Volume", "%", 0, 1.0, 1},
    };
    ASSERT_EQ(plug->getParameterCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].title);
        Vst::ParameterInfo info{};
        ASSERT_EQ(plug->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, expected[i].id);
        EXPECT_EQ(Narrow(info.title), expected[i].title);
        EXPECT_EQ(Narrow(info.shortTitle), "");
        EXPECT_EQ(Narrow(info.units), expected[i].units);
        EXPECT_EQ(info.stepCount, expected[i].stepCount);
        EXPECT_EQ(info.defaultNormalizedValue, expected[i].defaultNormalized);
        EXPECT_EQ(info.unitId, Vst::kRootUnitId);
        EXPECT_EQ(info.flags, expected[i].flags);
        // Nothing has been set since initialize, so the current value read by id must equal the
        // default the host was just told.
        EXPECT_EQ(plug->getParamNormalized(info.id), expected[i].defaultNormalized);
    }
    // The valid indices are 0 to 5; one past the end and a negative one must both be refused.
    Vst::ParameterInfo info{};
    EXPECT_EQ(plug->getParameterInfo(6, info), kResultFalse);
    EXPECT_EQ(plug->getParameterInfo(-1, info), kResultFalse);
}

// Checks how each kind of plug-in parameter translates into a step count, flags, a unit and a
// number of decimals for the host.
TEST(ParameterInfo, EachKindOfPluginParameter) {
    TestPlugSpec spec;
    spec.paramCount = 4;
    spec.initParams = [](IEditorDelegate& plug) {
        // The step count is the number of values less one: three texts give 2, the switch gives 1
        // and the integers 1 to 8 give 7. A float reports 0, whatever its step is.
        plug.GetParam(0)->InitEnum("Wave", 1, {"Sine", "Saw", "Square"});
        plug.GetParam(1)->InitBool("Sync", false);
        plug.GetParam(2)->InitInt("Voices", 4, 1, 8, "voices");
        // kFlagCannotAutomate leaves the host's flags at 0, and the step of 0.001 shows up as a
        // precision of 3 decimals.
        plug.GetParam(3)->InitFloat("Fixed", 0.0, 0.0, 1.0, 0.001, "dB", "", kFlagCannotAutomate);
    };
    auto plug = TestPlug::Make(spec);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    struct Expected {
        const char* units;
        Steinberg::int32 stepCount;
        Steinberg::int32 flags;
        Steinberg::int32 precision;
    };
    const Expected expected[] = {
        {"", 2, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsList, 0},  // shows a text, no unit
        {"", 1, Vst::ParameterInfo::kCanAutomate, 0},
        {"voices", 7, Vst::ParameterInfo::kCanAutomate, 0},
        {"dB", 0, 0, 3},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Vst::ParameterInfo info{};
        // i + 1 skips the bypass at index 0.
        ASSERT_EQ(plug->getParameterInfo(i + 1, info), kResultOk);
        EXPECT_EQ(Narrow(info.units), expected[i].units);
        EXPECT_EQ(info.stepCount, expected[i].stepCount);
        EXPECT_EQ(info.flags, expected[i].flags);
        // HostParameter is asked by id, so here i needs no shift.
        EXPECT_EQ(plug->HostParameter(static_cast<Vst::ParamID>(i))->getPrecision(), expected[i].precision);
    }
}

// Both directions clamp what lies outside the range instead of refusing it; an unknown id is
// refused.
TEST(ParameterText, ValuesToTextAndBack) {
    auto plug = InitializedCranzel();
    struct ToText {
        Vst::ParamID id;
        double normalized;
        const char* text;
    };
    // The bypass reads "off" at 0.4 and "on" at 0.6, and values beyond [0, 1] count as the nearer
    // end. On a range of 0 to 100, 0.123456 is 12.3456 and shows as "12.35". Volume has one
    // decimal where the others have two, hence "100.0" beside "100.00".
    const ToText toText[] = {
        {65536, 0.0, "off"},  {65536, 1.0, "on"}, {65536, 0.4, "off"}, {65536, 0.6, "on"},     {65536, 1.5, "on"},
        {65536, -0.5, "off"}, {3, 0.5, "50.00"},  {4, 1.0, "100.0"},   {0, 0.123456, "12.35"}, {2, 2.0, "100.00"},
    };
    for (const ToText& c : toText) {
        SCOPED_TRACE(c.text);
        Vst::String128 text{};
        ASSERT_EQ(plug->getParamStringByValue(c.id, c.normalized, text), kResultOk);
        EXPECT_EQ(Narrow(text), c.text);
    }
    Vst::String128 text{};
    EXPECT_EQ(plug->getParamStringByValue(77, 0.5, text), kResultFalse);

    struct FromText {
        Vst::ParamID id;
        std::basic_string<Steinberg::Vst::TChar> text;
        double normalized;
    };
    // The number at the start of the text counts and a unit after it is ignored: "75.5 %" is 75.5
    // of 100, so 0.755. 150 and -20 are clamped to the ends, and a text without a number reads as
    // 0.
    const FromText fromText[] = {
        {65536, STR16("on"), 1.0}, {65536, STR16("off"), 0.0}, {3, STR16("50"), 0.5},  {3, STR16("75.5 %"), 0.755},
        {3, STR16("150"), 1.0},    {3, STR16("-20"), 0.0},     {3, STR16("abc"), 0.0}, {4, STR16(""), 0.0},
    };
    for (const FromText& c : fromText) {
        // Copying each UTF-16 unit into a char works for the trace because these rows hold nothing
        // but ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // getParamValueByString takes a pointer to writable text, which the const table row cannot
        // give, so each case passes a copy.
        std::basic_string<Steinberg::Vst::TChar> buffer = c.text;
        // No valid result is negative, so an output the call left alone cannot pass for the
        // expected value.
        double normalized = -1.0;
        ASSERT_EQ(plug->getParamValueByString(c.id, buffer.data(), normalized), kResultOk);
        EXPECT_DOUBLE_EQ(normalized, c.normalized);
    }
    // The bypass refuses a text that is neither of its two, unlike the numeric parameters above,
    // which read "abc" as 0.
    std::basic_string<Steinberg::Vst::TChar> maybe = STR16("maybe");
    double normalized = -1.0;
    EXPECT_EQ(plug->getParamValueByString(65536, maybe.data(), normalized), kResultFalse);
    EXPECT_EQ(plug->getParamValueByString(77, maybe.data(), normalized), kResultFalse);
}

// The zero is a plain value, not a normalized one, and is clamped before it is normalized. For
// Pan, -50 to 50, plain 0 lies in the middle and gives 0.5. For Freq, 20 to 120, it is raised to
// 20 and gives 0.0, while 1000 comes down to 120 and gives 1.0.
TEST(ParameterText, TextThatIsNoNumberIsZeroClampedIntoTheRange) {
    TestPlugSpec spec;
    spec.paramCount = 2;
    spec.initParams = [](IEditorDelegate& plug) {
        plug.GetParam(0)->InitFloat("Pan", 0.0, -50.0, 50.0, 0.1);
        plug.GetParam(1)->InitFloat("Freq", 100.0, 20.0, 120.0, 0.1);
    };
    auto plug = TestPlug::Make(spec);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    std::basic_string<Steinberg::Vst::TChar> text = STR16("loud");
    double normalized = -1.0;
    ASSERT_EQ(plug->getParamValueByString(0, text.data(), normalized), kResultOk);
    EXPECT_DOUBLE_EQ(normalized, 0.5);
    ASSERT_EQ(plug->getParamValueByString(1, text.data(), normalized), kResultOk);
    EXPECT_DOUBLE_EQ(normalized, 0.0);
    std::basic_string<Steinberg::Vst::TChar> outside = STR16("1000");
    ASSERT_EQ(plug->getParamValueByString(1, outside.data(), normalized), kResultOk);
    EXPECT_DOUBLE_EQ(normalized, 1.0);
}

// Hosts hand text in UTF-16; it is read as UTF-8, the plug-in's own texts, rather than
// in the system's 8-bit code page, so a text beyond ASCII finds its value too.
TEST(ParameterText, TextBeyondAsciiIsReadAsUtf8) {
    TestPlugSpec spec;
    spec.paramCount = 1;
    spec.initParams = [](IEditorDelegate& plug) {
        // The two escaped bytes are the UTF-8 form of the single UTF-16 unit 00FC used below. The
        // n after them is no hex digit, so it ends the escape rather than becoming part of it.
        plug.GetParam(0)->InitEnum("Colour", 0, {"Aus", "Gr\xc3\xbcn", "Blau"});
    };
    auto plug = TestPlug::Make(spec);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    // Three texts lie at 0, 0.5 and 1, so the second one is 0.5. std::pair turns each literal into
    // a pointer, which gives both pairs the same type, as the braced list needs.
    for (const auto& [text, expected] : {std::pair{STR16("Gr\u00fcn"), 0.5}, std::pair{STR16("Blau"), 1.0}}) {
        std::basic_string<Steinberg::Vst::TChar> host = text;
        double normalized = -1.0;
        EXPECT_EQ(plug->getParamValueByString(0, host.data(), normalized), kResultOk);
        EXPECT_DOUBLE_EQ(normalized, expected) << expected;
    }
}

// Mix runs from 0 to 100, so 0.5 is 50 and 25 is 0.25. Input outside the range is clamped in
// either direction: 1.5 gives 100 and -5 gives 0.
TEST(ParameterValues, PlainAndNormalizedThroughTheParameterModel) {
    auto plug = InitializedCranzel();
    EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(3, 0.5), 50.0);
    EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(3, 1.5), 100.0);
    EXPECT_DOUBLE_EQ(plug->plainParamToNormalized(3, 25.0), 0.25);
    EXPECT_DOUBLE_EQ(plug->plainParamToNormalized(3, -5.0), 0.0);
    EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(65536, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(77, 0.7), 0.7);  // unknown: unchanged
    EXPECT_DOUBLE_EQ(plug->plainParamToNormalized(77, 0.7), 0.7);
    // Reading an unknown id has no input to pass through, so it answers 0.0.
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(77), 0.0);
}

TEST(SetParamNormalized, AnUnknownIdIsRefusedAndChangesNothing) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    // initialize may itself have told the editor something; clearing here leaves only what the
    // calls under test cause.
    plug->ClearRecords();
    EXPECT_EQ(plug->setParamNormalized(99, 0.5), kResultFalse);
    // This id is one past the bypass, so it belongs to neither the plug-in's parameters nor the
    // bypass.
    EXPECT_EQ(plug->setParamNormalized(0x10001, 0.5), kResultFalse);
    EXPECT_TRUE(plug->editorParamChanges.empty());
    EXPECT_TRUE(plug->editorValues.empty());
}

// One call from the host must reach three places: the parameter object the host reads, the
// plug-in's own parameter and the editor.
TEST(SetParamNormalized, APluginParameterFollowsAndTheEditorIsTold) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    plug->ClearRecords();
    ASSERT_EQ(plug->setParamNormalized(2, 1.7), kResultOk);
    // 1.7 is clamped to 1.0 for the host's view, which is 100 in the plug-in's plain units.
    EXPECT_EQ(plug->getParamNormalized(2), 1.0);
    EXPECT_EQ(plug->GetParam(2)->GetValue(), 100.0);
    // ASSERT stops the test here, since the lines below would otherwise index an empty vector.
    ASSERT_EQ(plug->editorParamChanges.size(), 1u);
    EXPECT_EQ(plug->editorParamChanges[0].index, 2);
    EXPECT_EQ(plug->editorParamChanges[0].source, kSourceHost);
    ASSERT_EQ(plug->editorValues.size(), 1u);
    EXPECT_EQ(plug->editorValues[0].index, 2);
    // The editor receives the number as the host sent it, 1.7, not the clamped 1.0 the parameter
    // keeps.
    EXPECT_EQ(plug->editorValues[0].value, 1.7);
    EXPECT_TRUE(plug->editorValues[0].normalized);
}

// The host's parameter object moves to 1.0, but Bypassed() does not follow this call, and the
// editor gets no value either.
TEST(SetParamNormalized, TheBypassOnlyChangesItsParameterObject) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    plug->ClearRecords();
    ASSERT_EQ(plug->setParamNormalized(kBypassParamId, 1.0), kResultOk);
    EXPECT_EQ(plug->getParamNormalized(kBypassParamId), 1.0);
    EXPECT_FALSE(plug->Bypassed());
    EXPECT_TRUE(plug->editorValues.empty());
}

TEST(EditorGestures, ReachTheHostAsBeginPerformEnd) {
    auto plug = TestPlug::Make();
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    // Setting the same handler twice must succeed and must not double anything: exactly three
    // events are expected below.
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);  // the same handler again
    plug->ClearRecords();

    plug->BeginParamChangeFromEditor(1);
    // The editor speaks in normalized values: 0.25 goes to the host as it is and becomes 25.0 in
    // the plug-in.
    plug->SetParameterValueFromEditor(1, 0.25);
    plug->EndParamChangeFromEditor(1);

    const auto events = handler->Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::kBeginEdit);
    EXPECT_EQ(events[0].id, 1u);
    EXPECT_EQ(events[1].kind, Kind::kPerformEdit);
    EXPECT_EQ(events[1].id, 1u);
    EXPECT_EQ(events[1].value, 0.25);
    EXPECT_EQ(events[2].kind, Kind::kEndEdit);
    EXPECT_EQ(plug->getParamNormalized(1), 0.25);
    EXPECT_EQ(plug->GetParam(1)->GetValue(), 25.0);
    // The plug-in and its editor are each told once, with the UI as the source, so the change is
    // not mistaken for one made by the host.
    ASSERT_EQ(plug->paramChanges.size(), 1u);
    EXPECT_EQ(plug->paramChanges[0].source, kSourceUI);
    EXPECT_EQ(plug->paramChanges[0].offset, -1);
    ASSERT_EQ(plug->editorParamChanges.size(), 1u);
    EXPECT_EQ(plug->editorParamChanges[0].source, kSourceUI);
}

// The test plug has parameters 0 to 2, so 3 is the first index past the end and -1 lies before the
// start.
TEST(EditorGestures, AnIndexThatNamesNoParameterAndAMissingHandlerAreIgnored) {
    auto plug = TestPlug::Make();
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    plug->BeginParamChangeFromEditor(0);  // no handler yet
    // Without a handler the edit still takes effect in the plug-in, 0.5 becoming 50; just the
    // report to the host is dropped.
    plug->SetParameterValueFromEditor(0, 0.5);
    EXPECT_EQ(plug->GetParam(0)->GetValue(), 50.0);

    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    plug->ClearRecords();
    plug->BeginParamChangeFromEditor(3);
    plug->SetParameterValueFromEditor(3, 0.5);
    plug->SetParameterValueFromEditor(-1, 0.5);
    plug->EndParamChangeFromEditor(3);
    // This also covers the gesture begun on 0 before the handler came: it is not sent later, once
    // a handler is there.
    EXPECT_TRUE(handler->Events().empty());
    EXPECT_TRUE(plug->paramChanges.empty());
}

// A host records the editor's edits as automation: it gets values in [0, 1] and
// gestures in pairs, and closing the editor or terminate ends what the editor left open.
TEST(EditorGestures, ReachTheHostInPairsWithValuesItCanRecord) {
    auto plug = TestPlug::Make();
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    const double before = plug->GetParam(2)->GetValue();

    plug->EndParamChangeFromEditor(2);  // never begun
    plug->BeginParamChangeFromEditor(0);
    plug->BeginParamChangeFromEditor(0);  // begun already
    // 5.0 goes out as 1.0 and -1e308 as 0.0. Parameter 1 has no gesture open, yet its value is
    // still performed.
    plug->SetParameterValueFromEditor(0, 5.0);
    plug->SetParameterValueFromEditor(1, -1e308);
    // NaN and infinity cannot be clamped to a meaningful value, so neither reaches the parameter
    // or the host: the expected events hold no perform for 2.
    plug->SetParameterValueFromEditor(2, std::numeric_limits<double>::quiet_NaN());
    plug->SetParameterValueFromEditor(2, std::numeric_limits<double>::infinity());
    plug->EndParamChangeFromEditor(0);
    plug->EndParamChangeFromEditor(0);  // ended already
    plug->BeginParamChangeFromEditor(1);
    // Closing the window supplies the missing end for 1; the gesture on 2 begun next is left for
    // terminate to end.
    plug->CloseEditorWindow();
    plug->BeginParamChangeFromEditor(2);
    EXPECT_EQ(plug->getParamNormalized(0), 1.0);
    EXPECT_EQ(plug->getParamNormalized(1), 0.0);
    EXPECT_EQ(plug->GetParam(2)->GetValue(), before) << "a value that is no number changes nothing";
    ASSERT_EQ(plug->terminate(), kResultOk);

    // Written out as texts, the events can be compared in one go, order included. std::to_string
    // prints a double with six decimals, hence "1.000000". Events of other kinds are left out.
    std::vector<std::string> events;
    for (const host::HandlerEvent& event : handler->Events()) {
        if (event.kind == Kind::kBeginEdit) events.push_back("begin " + std::to_string(event.id));
        if (event.kind == Kind::kPerformEdit)
            events.push_back("perform " + std::to_string(event.id) + " " + std::to_string(event.value));
        if (event.kind == Kind::kEndEdit) events.push_back("end " + std::to_string(event.id));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0", "perform 0 1.000000", "perform 1 0.000000", "end 0",
                                                "begin 1", "end 1", "begin 2", "end 2"}));
}

// One start, three values and one finish make the five events, so the value of parameter i is at
// position i + 1.
TEST(PushAllParamsToHost, InsideAGroupEditWhenTheHostHasThem) {
    auto plug = TestPlug::Make();
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    plug->GetParam(2)->SetValue(75.0);  // not yet known to the host's parameter object

    plug->PushAllParamsToHost();
    const auto events = handler->Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events.front().kind, Kind::kStartGroupEdit);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i + 1)].kind, Kind::kPerformEdit);
        EXPECT_EQ(events[static_cast<std::size_t>(i + 1)].id, static_cast<Vst::ParamID>(i));
    }
    // Position 3 holds parameter 2, whose 75 of 100 is sent as 0.75. The push also brings the
    // host's parameter object up to date, as the last check shows.
    EXPECT_EQ(events[3].value, 0.75);
    EXPECT_EQ(events.back().kind, Kind::kFinishGroupEdit);
    EXPECT_EQ(plug->getParamNormalized(2), 0.75);
}

// PlainHandler does not implement IComponentHandler2, where the group calls live, so the values
// must go through performEdit alone.
TEST(PushAllParamsToHost, WithoutGroupEditsEveryValueStillGoesOut) {
    auto plug = TestPlug::Make();
    auto handler = host::MakeHostObject<PlainHandler>();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    plug->PushAllParamsToHost();
    ASSERT_EQ(handler->performed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(handler->performed[static_cast<std::size_t>(i)].first, static_cast<Vst::ParamID>(i));
        // The test plug starts at 0, 0.1 and 0.2 normalized. The comparison allows for rounding,
        // since the value has been through plain units and back.
        EXPECT_DOUBLE_EQ(handler->performed[static_cast<std::size_t>(i)].second, 0.1 * i);
    }
}

TEST(ControllerRequests, TitlesChangedKnobModeHelpAndAbout) {
    auto plug = TestPlug::Make();
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    plug->NotifyHostParamDetailsChanged();  // no handler: nothing to tell
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    plug->NotifyHostParamDetailsChanged();
    // A single event shows that the request made without a handler was dropped, not kept for
    // later.
    ASSERT_EQ(handler->Events().size(), 1u);
    EXPECT_EQ(handler->Events()[0].kind, Kind::kRestart);
    // For a restart the recorded value holds the flags handed to restartComponent.
    EXPECT_EQ(handler->Events()[0].value, Vst::kParamTitlesChanged);

    // The SDK keeps the knob mode in a static of EditController that all controllers in the
    // process share. The plug-in accepts the host's mode but must leave that static as it was.
    const Vst::KnobMode before = Vst::EditController::getHostKnobMode();
    EXPECT_EQ(plug->setKnobMode(Vst::kLinearMode), kResultOk);
    EXPECT_EQ(Vst::EditController::getHostKnobMode(), before);
    // false asks to really open the window rather than just to check whether there is one, and the
    // plug-in has none to open.
    EXPECT_EQ(plug->openHelp(false), kResultFalse);
    EXPECT_EQ(plug->openAboutBox(false), kResultFalse);
}

TEST(ControllerState, CarriesNothingAndTouchesNoStream) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    // The stream holds some bytes, so an attempt to read it would find data and be counted.
    auto stream = host::MakeHostObject<HostStream>(std::vector<uint8_t>{1, 2, 3, 4});
    // IComponent has a setState and a getState too; the reference makes sure the controller's are
    // called.
    auto& controller = static_cast<Vst::IEditController&>(*plug);
    EXPECT_EQ(controller.setComponentState(stream.get()), kResultOk);
    EXPECT_EQ(controller.setState(stream.get()), kResultOk);
    EXPECT_EQ(controller.getState(stream.get()), kResultOk);
    EXPECT_EQ(controller.setComponentState(nullptr), kResultOk);
    EXPECT_EQ(stream->reads, 0);
    EXPECT_EQ(stream->writes, 0);
    EXPECT_EQ(plug->GetParam(0)->GetValue(), 0.0);
}

}  // namespace
}  // namespace cranzel::test
