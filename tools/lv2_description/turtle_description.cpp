/*
 * Builds the two Turtle texts of an LV2 bundle as strings. The manifest comes from identity
 * constants alone and points hosts to the description file. The description is read from a plug-in
 * object: its ports are written in layout order, and a parameter port takes its range, unit and
 * fixed texts from the parameter behind it. The writers append to one shared stream and leave the
 * punctuation their caller continues from, so a changed ending in one can break the syntax of the
 * whole text.
 */
#include "turtle_description.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "effect/cranzel_identity.h"
#include "framework/param.h"
#include "lv2/plug_lv2.h"

namespace cranzel {
namespace {

// A Turtle parser rejects an undeclared prefix, so a new one used in the description must be added
// here. The manifest declares its own shorter set.
constexpr const char* kPrefixes =
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix kx: <http://kxstudio.sf.net/ns/lv2ext/external-ui#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// No prefix above covers this IRI, so it is spelled out with its angle brackets.
constexpr const char* kInstanceAccess = "<http://lv2plug.in/ns/ext/instance-access>";
// The external UI's class. One class only: hosts read a UI's one class, and of two
// they would see either. Older hosts offer the host feature as ui:external.
constexpr const char* kExternalUiClass = "kx:Widget";

std::string Iri(const char* uri) { return std::string("<") + uri + ">"; }

// A string literal: quotes, backslashes and control characters escaped.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // The bytes of a multi-byte UTF-8 character match none of these cases and pass through
        // unchanged.
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// The shortest text that reads back as `value`, always as a Turtle decimal or double
// (never an integer), so hosts see a float literal.
std::string Number(double value) {
    char buffer[64];
    // to_chars ignores the locale, so the separator is a point everywhere. It writes no
    // terminating null, which is why the text is built up to `end`.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0.0";
    std::string text(buffer, end);
    // 5 arrives as "5" and becomes "5.0"; "0.25" and "1e+20" already read as non-integers and stay
    // as they are.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

// The port's unit: the label as its symbol, rendered with the parameter's precision
// as the VST 3 host shows it ("50.00" beside "%").
std::string Unit(const IParam& param) {
    const std::string label = param.Label();
    if (label.empty()) return "";
    std::string render = "%." + std::to_string(param.DisplayPrecision()) + "f";
    // The render text is a printf format, so a percent sign in the label is doubled: label "%"
    // with precision 2 gives "%.2f%%", which prints 50 as "50.00%".
    for (const char c : label) render += c == '%' ? std::string("%%") : std::string(1, c);
    const std::string name = label == "%" ? "percent" : label;
    return "\t\tunits:unit [\n\t\t\ta units:Unit ;\n\t\t\trdfs:label " + Literal(name) + " ;\n\t\t\tunits:symbol " +
           Literal(label) + " ;\n\t\t\tunits:render " + Literal(render) + "\n\t\t] ;\n";
}

// Each statement ends in a semicolon because WritePort still adds the port's name after these
// properties.
void WriteParamProperties(std::ostringstream& out, const IParam& param) {
    out << "\t\tlv2:default " << Number(param.DefaultValue()) << " ;\n"
        << "\t\tlv2:minimum " << Number(param.MinValue()) << " ;\n"
        << "\t\tlv2:maximum " << Number(param.MaxValue()) << " ;\n";
    // The numbers above keep their decimal point for every kind (a default of 3 is written "3.0");
    // it is the port property that tells the host to treat the value as a switch, a whole number
    // or a choice.
    switch (param.Kind()) {
        case ParamKind::Bool: out << "\t\tlv2:portProperty lv2:toggled ;\n"; break;
        case ParamKind::Int: out << "\t\tlv2:portProperty lv2:integer ;\n"; break;
        case ParamKind::Enum: out << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n"; break;
        default: break;
    }
    out << Unit(param);
    // Fixed texts only where the parameter has them.
    const auto& texts = param.DisplayTexts();
    // All points share one predicate: the first opens it, later ones follow a comma, and the last
    // adds the semicolon. Without texts nothing is written, not even the predicate.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out << (i == 0 ? "\t\tlv2:scalePoint [\n" : " , [\n") << "\t\t\trdfs:label " << Literal(texts[i].text)
            << " ;\n\t\t\trdf:value " << Number(texts[i].value) << "\n\t\t]";
        if (i + 1 == texts.size()) out << " ;\n";
    }
}

void WritePort(std::ostringstream& out, const IPlugLV2& plug, const Lv2Port& port) {
    const bool audio = port.kind == Lv2PortKind::kAudioInput || port.kind == Lv2PortKind::kAudioOutput;
    // Whatever is neither audio output nor latency counts as input, so parameters and the enabled
    // switch become control inputs.
    const bool input = port.kind != Lv2PortKind::kAudioOutput && port.kind != Lv2PortKind::kLatency;
    out << "[\n\t\ta " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " , "
        << (audio ? "lv2:AudioPort" : "lv2:ControlPort") << " ;\n"
        << "\t\tlv2:index " << port.index << " ;\n"
        << "\t\tlv2:symbol " << Literal(port.symbol) << " ;\n";
    switch (port.kind) {
        // The parameter is looked up by port.source, not by port.index, which counts all ports; it
        // must name an existing parameter, as the result is dereferenced unchecked.
        case Lv2PortKind::kParameter: WriteParamProperties(out, *plug.GetParam(port.source)); break;
        case Lv2PortKind::kEnabled:
            // The host's bypass switch: 1 runs the effect, 0 passes the audio through
            // the processor core's latency-compensated bypass.
            out << "\t\tlv2:designation lv2:enabled ;\n\t\tlv2:portProperty lv2:toggled ;\n"
                << "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n";
            break;
        case Lv2PortKind::kLatency:
            out << "\t\tlv2:designation lv2:latency ;\n\t\tlv2:portProperty lv2:reportsLatency , lv2:integer ;\n";
            break;
        default: break;
    }
    // The name comes last and has no semicolon, since it closes the port's block. Audio ports get
    // nothing between the symbol and this line.
    out << "\t\tlv2:name " << Literal(port.name) << "\n\t]";
}

}  // namespace

// The file names are written as relative IRIs, which resolve against the manifest's own location,
// so the binary and the description belong beside it in the bundle folder.
std::string Lv2ManifestTurtle() {
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix kx: <http://kxstudio.sf.net/ns/lv2ext/external-ui#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << Iri(lv2_identity::kPluginUri) << "\n\ta lv2:Plugin ;\n"
        << "\tlv2:binary <" << lv2_identity::kBinaryFile << "> ;\n"
        << "\trdfs:seeAlso <" << lv2_identity::kDescriptionFile << "> .\n\n"
        << Iri(lv2_identity::kUiUri) << "\n\ta ui:X11UI ;\n"
        << "\tui:binary <" << lv2_identity::kBinaryFile << "> ;\n"
        << "\trdfs:seeAlso <" << lv2_identity::kDescriptionFile << "> .\n\n"
        << Iri(lv2_identity::kExternalUiUri) << "\n\ta " << kExternalUiClass << " ;\n"
        << "\tui:binary <" << lv2_identity::kBinaryFile << "> ;\n"
        << "\trdfs:seeAlso <" << lv2_identity::kDescriptionFile << "> .\n";
    return out.str();
}

std::string Lv2PluginTurtle(const IPlugLV2& plug, Lv2Uis uis) {
    // The X11 UI needs both an editor and the embedding choice, the external UI only an editor;
    // without an editor neither is listed.
    const bool embedded = plug.HasEditor() && uis == Lv2Uis::kEmbeddedAndWindow;
    // Unsigned, so that the shifts and masks below work on plain bits: 0x00010203 gives minor
    // version 2 and micro version 3.
    const uint32_t version = static_cast<uint32_t>(plug.VersionCode());
    std::ostringstream out;
    out << kPrefixes;
    out << Iri(lv2_identity::kPluginUri) << "\n"
        << "\ta lv2:Plugin , lv2:" << lv2_identity::kPluginClass << " , doap:Project ;\n"
        << "\tdoap:name " << Literal(plug.EffectName()) << " ;\n"
        << "\tdoap:maintainer [\n\t\tfoaf:name " << Literal(plug.VendorName())
        << "\n\t] ;\n"
        // The major version is the URI's; minor and micro follow the packed version code.
        << "\tlv2:minorVersion " << ((version >> 8) & 0xFF) << " ;\n"
        << "\tlv2:microVersion " << (version & 0xFF) << " ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
        << "\tlv2:extensionData opts:interface ;\n"
        << "\topts:supportedOption param:sampleRate , bufsz:maxBlockLength ;\n";
    // Both UIs: hosts that can embed take the X11 UI, the others the external one.
    if (embedded)
        out << "\tui:ui " << Iri(lv2_identity::kUiUri) << " , " << Iri(lv2_identity::kExternalUiUri) << " ;\n";
    else if (plug.HasEditor())
        out << "\tui:ui " << Iri(lv2_identity::kExternalUiUri) << " ;\n";
    out << "\tlv2:port ";
    const auto& ports = plug.PortLayout().ports;
    // The predicate is already written, so the layout must hold at least one port. The full stop
    // after the loop ends the plug-in's statements; the UI blocks below are subjects of their own.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i) out << " , ";
        WritePort(out, plug, ports[i]);
    }
    out << " .\n";
    // These blocks repeat the conditions of the ui:ui lines above, so that each UI the plug-in
    // refers to is also described. Both require instance access, so a host that cannot hand the UI
    // the running plug-in instance must not load them.
    if (embedded)
        out << "\n"
            << Iri(lv2_identity::kUiUri) << "\n\ta ui:X11UI ;\n"
            << "\tlv2:requiredFeature ui:parent , ui:idleInterface , " << kInstanceAccess << " ;\n"
            << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
            << "\tlv2:extensionData ui:idleInterface .\n";
    if (plug.HasEditor()) {
        out << "\n"
            << Iri(lv2_identity::kExternalUiUri) << "\n\ta " << kExternalUiClass << " ;\n"
            << "\tlv2:requiredFeature " << kInstanceAccess << " ;\n"
            << "\tlv2:optionalFeature kx:Host , ui:external , ui:touch .\n";
    }
    return out.str();
}

}  // namespace cranzel
