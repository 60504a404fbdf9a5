// The bundle's Turtle, as hosts read it: valid against the LV2 schemas, and saying
// what the plug-in's own tables say (ports, ranges, defaults, units, version, UI).

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "effect/cranzel_definition.h"
#include "lilv_host.h"
#include "scratch_folder.h"

namespace cranzel::test {
namespace {

// The three prefixes end in '#', so a full term comes from appending its name: kLv2 and "enabled"
// give the URI of lv2:enabled. One operand must be a std::string first, because two character
// pointers cannot be added.
constexpr const char* kLv2 = "http://lv2plug.in/ns/lv2core#";
constexpr const char* kUnits = "http://lv2plug.in/ns/extensions/units#";
constexpr const char* kUi = "http://lv2plug.in/ns/extensions/ui#";

// The specifications lv2-dev installs, and the RDF, OWL, DOAP and FOAF schemas it
// ships with them: what the description is checked against.
constexpr const char* kSchemaBundles[] = {"atom",    "buf-size",        "core",    "data-access", "dynmanifest",
                                          "event",   "instance-access", "log",     "midi",        "morph",
                                          "options", "parameters",      "patch",   "port-groups", "port-props",
                                          "presets", "resize-port",     "schemas", "state",       "time",
                                          "ui",      "units",           "uri-map", "urid",        "worker"};

// Looks at the folder's direct entries, not at subfolders, and gives them in whatever order the
// file system does, so callers may rely on the number of files but not on their order. A missing
// folder makes directory_iterator throw.
std::vector<std::string> TurtleFiles(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ttl") files.push_back(entry.path().string());
    return files;
}

// An absent node reads as "", so a missing value shows up as a failed comparison and not as a
// crash. The text is copied and the node is not freed: the caller may free it straight afterwards,
// and must do so where it owns it.
std::string Text(const LilvNode* node) { return node ? lilv_node_as_string(node) : ""; }

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so a
// caller has to test for that itself.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bundle's description, and the one install.sh --window-ui puts in its place.
const std::filesystem::path kWindowOnlyDescription = CRANZEL_LV2_WINDOW_ONLY_DESCRIPTION;

TEST(Lv2Description, ValidatesAgainstTheLv2Schemas) {
    std::vector<std::string> schemas;
    for (const char* bundle : kSchemaBundles) {
        const auto folder = std::filesystem::path(CRANZEL_LV2_SCHEMA_DIR) / (std::string(bundle) + ".lv2");
        // Checked before TurtleFiles so that a missing schema is reported by its folder and ends
        // the test, where the directory iterator would throw.
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        for (auto& file : TurtleFiles(folder)) schemas.push_back(file);
    }
    const auto ours = TurtleFiles(Lv2BundlePath());
    // The runs below name their files one by one. A further Turtle file in the bundle would go
    // unvalidated, and this count makes it fail here.
    ASSERT_EQ(ours.size(), 2u) << "manifest.ttl and the plug-in's description";
    const std::string manifest = (Lv2BundlePath() / "manifest.ttl").string();
    // One run per description: both speak of the same plug-in, and loaded together their
    // statements would merge into one graph, so that neither would be checked as a host reads it.
    for (const std::string& description :
         {(Lv2BundlePath() / "cranzel.ttl").string(), kWindowOnlyDescription.string()}) {
        SCOPED_TRACE(description);
        std::vector<std::string> arguments{CRANZEL_SORD_VALIDATE};
        arguments.insert(arguments.end(), schemas.begin(), schemas.end());
        arguments.push_back(manifest);
        arguments.push_back(description);
        // The external UI's terms, which no installed schema defines.
        arguments.push_back(CRANZEL_LV2_EXTERNAL_UI_VOCABULARY);
        const ChildResult result = RunChild(arguments, CRANZEL_LV2_TEST_DIR);
        // The exit code means something only if the process ended by itself. The summary line is
        // asked for as well, so a run that ends with 0 without reporting a validation still fails;
        // both streams are joined because either may carry it.
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out << result.err;
        EXPECT_NE((result.out + result.err).find("Found 0 errors"), std::string::npos) << result.out << result.err;
    }
}

// A host that takes an X11 UI it cannot embed over any other UI (Debian's Audacity 3.2)
// is given a bundle whose description lists the window UI alone: it differs from the
// bundle's in the UIs only, and a copy of it in a folder earlier on the LV2 path wins
// over the bundle as built.
TEST(Lv2Description, TheWindowOnlyDescriptionListsTheWindowUiAloneAndWinsEarlierOnThePath) {
    // Filters by line, not by statement. "ui:" catches the prefixed terms and the window UI's URI,
    // whose "ui:window" contains it; the embedded UI's URI ends in "ui" without a colon and needs
    // the second search. Blank lines go too, so spacing left around a removed UI block makes no
    // difference.
    const auto withoutUis = [](std::string text) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.find("ui:") == std::string::npos &&
                line.find("urn:orlinvex:cranzel:ui") == std::string::npos)
                kept += line + "\n";
        return kept;
    };
    const std::string built = FileText(Lv2BundlePath() / "cranzel.ttl");
    const std::string windowOnly = FileText(kWindowOnlyDescription);
    // An unreadable file would arrive here as empty text; this tells that case apart from a real
    // difference in the comparison below.
    ASSERT_FALSE(windowOnly.empty());
    EXPECT_EQ(withoutUis(windowOnly), withoutUis(built)) << "the ports and identity differ";

    ScratchFolder scratch("cranzel-lv2-window-ui");
    ASSERT_TRUE(scratch.Valid());
    const std::filesystem::path user = scratch.Path() / "user";
    std::filesystem::create_directories(user / "Cranzel.lv2");
    // Manifest and binary are copied as built. The replacement description then takes the name
    // cranzel.ttl, so the unchanged manifest leads to it.
    for (const char* file : {"manifest.ttl", "Cranzel.so"})
        std::filesystem::copy_file(Lv2BundlePath() / file, user / "Cranzel.lv2" / file);
    std::filesystem::copy_file(kWindowOnlyDescription, user / "Cranzel.lv2" / "cranzel.ttl");

    // The user's folder first, then the build's bundle (as a system-wide copy), as
    // LV2_PATH lists ~/.lv2 before the system's folders.
    LilvWorld* world = lilv_world_new();
    LilvNode* path = lilv_new_string(world, (user.string() + ":" + TestLv2Path()).c_str());
    // The path must be set before lilv_world_load_all, which searches it. The world keeps its own
    // copy of the value, so the node can be freed at once.
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, kCranzelLv2Uri);
    // Both folders describe the same plug-in URI, and the lookup yields a single plug-in. Its UI
    // list tells which bundle was taken: the window UI alone means the copy, while the built
    // bundle would bring the X11 UI along.
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    ASSERT_TRUE(plugin);
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    std::vector<std::string> listed;
    LILV_FOREACH(uis, i, uis) listed.push_back(Text(lilv_ui_get_uri(lilv_uis_get(uis, i))));
    EXPECT_EQ(listed, std::vector<std::string>{"urn:orlinvex:cranzel:ui:window"});
    // The UI collection and the URI node belong to the caller and go before the world. The plug-in
    // belongs to the world and is not freed.
    lilv_uis_free(uis);
    lilv_node_free(uri);
    lilv_world_free(world);
}

// Each test gets its own LilvHost. The fatal assertion in SetUp keeps a test body from running
// when the plug-in was not found, so the tests use Plugin() without checking it for null.
class Lv2DescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host_.Plugin()) << "no plug-in " << kCranzelLv2Uri << " on " << TestLv2Path(); }
    const LilvPlugin* Plugin() const { return host_.Plugin(); }
    // The callers never free this node, unlike those that lilv's getters hand over to them.
    const LilvNode* Uri(const std::string& uri) { return host_.Uri(uri); }
    // Null if no port has the symbol, hence the assertions after each call. The port belongs to
    // the plug-in and outlives the node that was needed for the search.
    const LilvPort* Port(const char* symbol) {
        LilvNode* node = lilv_new_string(host_.World(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(Plugin(), node);
        lilv_node_free(node);
        return port;
    }
    LilvHost host_;
};

TEST_F(Lv2DescriptionTest, IdentityComesFromTheConfiguration) {
    const PluginConfig config = MakeCranzelConfig();
    LilvNode* name = lilv_plugin_get_name(Plugin());
    EXPECT_EQ(Text(name), config.effectName);
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(Plugin());
    EXPECT_EQ(Text(author), config.vendorName);
    lilv_node_free(author);
    // -1 stands for a missing property and cannot match, since the expected values are masked to 0
    // to 255. The number is read before the collection that owns its node is freed.
    auto number = [&](const char* property) {
        LilvNodes* values = lilv_plugin_get_value(Plugin(), Uri(std::string(kLv2) + property));
        const int value = values ? lilv_node_as_int(lilv_nodes_get_first(values)) : -1;
        lilv_nodes_free(values);
        return value;
    };
    // The version code holds minor and micro in its two lowest bytes: 0x010203 gives minor 2 and
    // micro 3. The bits above them are not compared here.
    EXPECT_EQ(number("minorVersion"), (config.versionCode >> 8) & 0xFF);
    EXPECT_EQ(number("microVersion"), config.versionCode & 0xFF);
    EXPECT_EQ(Text(lilv_plugin_class_get_uri(lilv_plugin_get_class(Plugin()))), std::string(kLv2) + "DistortionPlugin");
}

TEST_F(Lv2DescriptionTest, PortsFollowTheChannelsAndParameters) {
    // Stereo in and out ("2-2"), five parameters, the enabled port, no latency port.
    ASSERT_EQ(lilv_plugin_get_num_ports(Plugin()), 4u + kNumParams + 1u);
    const LilvNode* audio = Uri(LILV_URI_AUDIO_PORT);
    const LilvNode* input = Uri(LILV_URI_INPUT_PORT);
    const LilvNode* output = Uri(LILV_URI_OUTPUT_PORT);
    // The null ends the variable list of classes; a port counts if it belongs to every class
    // named, here audio and input.
    EXPECT_EQ(lilv_plugin_get_num_ports_of_class(Plugin(), audio, input, nullptr), 2u);
    EXPECT_EQ(lilv_plugin_get_num_ports_of_class(Plugin(), audio, output, nullptr), 2u);
    EXPECT_FALSE(lilv_plugin_has_latency(Plugin()));
    // The plug-in needs nothing of the host: hosts that refuse every feature run it.
    LilvNodes* required = lilv_plugin_get_required_features(Plugin());
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
}

// Each parameter port: the table's range and default, "%" rendered with the
// parameter's display precision, and no scale points (no parameter has fixed texts).
TEST_F(Lv2DescriptionTest, ParameterPortsMatchTheParameterTable) {
    // Both tables are in parameter index order, like kCranzelParams, so an added or moved
    // parameter has to be changed in all of them. The symbols are written out because hosts
    // identify ports by them: a changed symbol should fail here.
    const char* symbols[kNumParams] = {"resolution", "downsample", "gate_rate", "mix", "volume"};
    // "%%" prints a percent sign, so "%.2f%%" shows 50 as "50.00%" and the volume's "%.1f%%" shows
    // it as "50.0%".
    const char* renders[kNumParams] = {"%.2f%%", "%.2f%%", "%.2f%%", "%.2f%%", "%.1f%%"};
    for (int i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(symbols[i]);
        const CranzelParamDefinition& row = kCranzelParams[static_cast<std::size_t>(i)];
        const LilvPort* port = Port(symbols[i]);
        ASSERT_TRUE(port);
        // The four audio ports come first: mix, with index 3, is port 7.
        EXPECT_EQ(lilv_port_get_index(Plugin(), port), 4u + static_cast<unsigned>(i));
        LilvNode* name = lilv_port_get_name(Plugin(), port);
        EXPECT_EQ(Text(name), row.name);
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // Hands over up to three new nodes, which the caller frees. The table's doubles are
        // narrowed to float below because the ports carry floats: a value such as 0.1 would not
        // equal its own float otherwise.
        lilv_port_get_range(Plugin(), port, &def, &min, &max);
        EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(row.defaultValue));
        EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(row.minValue));
        EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(row.maxValue));
        lilv_node_free(def), lilv_node_free(min), lilv_node_free(max);
        LilvScalePoints* points = lilv_port_get_scale_points(Plugin(), port);
        EXPECT_EQ(points ? lilv_scale_points_size(points) : 0u, 0u);
        lilv_scale_points_free(points);

        LilvNodes* units = lilv_port_get_value(Plugin(), port, Uri(std::string(kUnits) + "unit"));
        ASSERT_EQ(units ? lilv_nodes_size(units) : 0u, 1u);
        // The unit is a node with properties of its own, looked up in the world. It belongs to the
        // collection, which therefore stays alive until both lookups are done.
        const LilvNode* unit = lilv_nodes_get_first(units);
        auto unitValue = [&](const char* property) {
            LilvNode* value = lilv_world_get(host_.World(), unit, Uri(std::string(kUnits) + property), nullptr);
            std::string text = Text(value);
            lilv_node_free(value);
            return text;
        };
        EXPECT_EQ(unitValue("symbol"), kCranzelParamLabel);
        EXPECT_EQ(unitValue("render"), renders[i]);
        lilv_nodes_free(units);
    }
}

TEST_F(Lv2DescriptionTest, EnabledPortIsTheToggledBypassSwitch) {
    const LilvPort* port = Port("enabled");
    ASSERT_TRUE(port);
    // The designation, not the symbol, is what tells a host that this port switches the effect on
    // and off.
    LilvNode* designation = lilv_port_get(Plugin(), port, Uri(std::string(kLv2) + "designation"));
    EXPECT_EQ(Text(designation), std::string(kLv2) + "enabled");
    lilv_node_free(designation);
    EXPECT_TRUE(lilv_port_has_property(Plugin(), port, Uri(std::string(kLv2) + "toggled")));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(Plugin(), port, &def, &min, &max);
    // 1 means processing and 0 means bypassed, so a host that leaves the port at its default hears
    // the effect.
    EXPECT_EQ(lilv_node_as_float(def), 1.0f);
    EXPECT_EQ(lilv_node_as_float(min), 0.0f);
    EXPECT_EQ(lilv_node_as_float(max), 1.0f);
    lilv_node_free(def), lilv_node_free(min), lilv_node_free(max);
}

// The editor, twice: an X11 UI for hosts that embed, which needs its parent window,
// idle calls and the instance; and an external UI in a window of its own, which
// needs the instance only and takes the host's feature under either of its names.
TEST_F(Lv2DescriptionTest, UisAreAnX11UiAndAnExternalUiOnInstanceAccess) {
    // The lists must be written in byte order, because the values found are sorted before the
    // comparison: "ext/instance-access" stands before "extensions/ui#", as '/' sorts before 'e'.
    struct Expected {
        const char* uri;
        std::vector<std::string> classes;
        std::vector<std::string> required;
        std::vector<std::string> optional;
    };
    const std::string instanceAccess = "http://lv2plug.in/ns/ext/instance-access";
    const std::string kx = "http://kxstudio.sf.net/ns/lv2ext/external-ui#";
    const std::vector<Expected> expected = {
        {"urn:orlinvex:cranzel:ui",
         {std::string(kUi) + "X11UI"},
         {instanceAccess, std::string(kUi) + "idleInterface", std::string(kUi) + "parent"},
         {std::string(kUi) + "resize", std::string(kUi) + "touch"}},
        {"urn:orlinvex:cranzel:ui:window",
         {kx + "Widget"},
         {instanceAccess},
         {kx + "Host", std::string(kUi) + "external", std::string(kUi) + "touch"}},
    };
    // Collects every object the world holds for a subject and predicate; the null is the wildcard
    // for the object. Such values have no order in RDF, so they are sorted to compare reliably.
    const auto sorted = [&](const LilvNode* subject, const std::string& predicate) {
        LilvNodes* nodes = lilv_world_find_nodes(host_.World(), subject, Uri(predicate), nullptr);
        std::vector<std::string> texts;
        LILV_FOREACH(nodes, i, nodes) texts.push_back(Text(lilv_nodes_get(nodes, i)));
        lilv_nodes_free(nodes);
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    LilvUIs* uis = lilv_plugin_get_uis(Plugin());
    // Together with the lookup of each expected URI below, the equal count rules out a further UI.
    ASSERT_EQ(lilv_uis_size(uis), expected.size());
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.uri);
        const LilvUI* ui = lilv_uis_get_by_uri(uis, Uri(e.uri));
        ASSERT_TRUE(ui);
        std::vector<std::string> classes;
        // This collection belongs to the UI and is not freed, unlike the one inside sorted.
        const LilvNodes* uiClasses = lilv_ui_get_classes(ui);
        LILV_FOREACH(nodes, i, uiClasses) classes.push_back(Text(lilv_nodes_get(uiClasses, i)));
        std::sort(classes.begin(), classes.end());
        EXPECT_EQ(classes, e.classes);
        EXPECT_EQ(Text(lilv_ui_get_binary_uri(ui)).substr(Text(lilv_ui_get_binary_uri(ui)).rfind('/') + 1),
                  "Cranzel.so");
        EXPECT_EQ(sorted(lilv_ui_get_uri(ui), std::string(kLv2) + "requiredFeature"), e.required);
        EXPECT_EQ(sorted(lilv_ui_get_uri(ui), std::string(kLv2) + "optionalFeature"), e.optional);
    }
    // Freed after the loop, since the UIs looked up in it belong to the collection.
    lilv_uis_free(uis);
}

}  // namespace
}  // namespace cranzel::test
