/*
 * Turns a unit record, or a list of parameter differences, into the text or JSON that show and
 * diff print. Both show functions walk kParamCaptions, look up each spec by offset and skip
 * razo-only parameters unless razoMode is set. Both diff functions keep the order of the
 * differences they are given. valueJson gives each value as its raw byte, its number (null when
 * ParamTexts::number yields none) and its shown text, and both JSON forms carry the same format
 * number.
 */
#include "cli/RecordReport.h"

#include "record/ParamCaptions.h"

namespace gyvar {

namespace {

constexpr int kJsonFormat = 1;

nlohmann::ordered_json valueJson(const ParamSpec& p, std::uint8_t raw, const std::string& text)
{
    nlohmann::ordered_json v;
    v["raw"] = raw;
    const auto number = ParamTexts::number(p, raw);
    if (number) v["value"] = *number;
    else v["value"] = nullptr;
    v["text"] = text;
    return v;
}

} // namespace

const char* RecordReport::pageName(Page page)
{
    switch (page) {
    case Page::Mounting: return "Mounting";
    case Page::Servo: return "Servo";
    case Page::Control: return "Control";
    case Page::TailGyro: return "TailGyro";
    case Page::Advance: return "Advance";
    case Page::Razo: return "Razo";
    }
    // Reached only for a Page value outside the six named ones, which yields an empty name.
    return "";
}

std::string RecordReport::showText(const UnitRecord& record, bool razoMode, const ParamTexts& texts)
{
    std::string out;
    std::string page;
    for (const ParamCaption& c : kParamCaptions) {
        const ParamSpec& p = *findParamByOffset(c.offset);
        if (p.razoOnly && !razoMode) continue;
        const std::string thisPage = texts.Page(p);
        // A heading is written whenever the page differs from the previous parameter's, and before
        // the first parameter even if its page name is empty. A page met again later gets a second
        // heading.
        if (thisPage != page || out.empty()) {
            page = thisPage;
            out += page + "\n";
        }
        out += "  " + texts.caption(p) + ": " + texts.value(p, record[p.offset]) + "\n";
    }
    return out;
}

nlohmann::ordered_json RecordReport::showJson(const UnitRecord& record, bool razoMode, const ParamTexts& texts)
{
    nlohmann::ordered_json out;
    out["format"] = kJsonFormat;
    out["razo"] = razoMode;
    out["parameters"] = nlohmann::ordered_json::array();
    for (const ParamCaption& c : kParamCaptions) {
        const ParamSpec& p = *findParamByOffset(c.offset);
        if (p.razoOnly && !razoMode) continue;
        nlohmann::ordered_json j;
        j["name"] = p.name;
        j["offset"] = p.offset;
        j["page"] = pageName(p.page);
        j["caption"] = texts.caption(p);
        const auto v = valueJson(p, record[p.offset], texts.value(p, record[p.offset]));
        // Copies raw, value and text into the parameter's own object, so show lists them flat
        // beside name and caption while diff nests them under a and b.
        for (const auto& [k, x] : v.items()) j[k] = x;
        out["parameters"].push_back(std::move(j));
    }
    return out;
}

std::string RecordReport::diffText(const std::vector<ParamDifference>& differences)
{
    std::string out;
    for (const auto& d : differences)
        out += d.page + " / " + d.caption + ": " + d.shownA + " -> " + d.shownB + "\n";
    return out;
}

nlohmann::ordered_json RecordReport::diffJson(const std::vector<ParamDifference>& differences, bool razoMode)
{
    nlohmann::ordered_json out;
    out["format"] = kJsonFormat;
    out["razo"] = razoMode;
    out["differences"] = nlohmann::ordered_json::array();
    for (const auto& d : differences) {
        nlohmann::ordered_json j;
        j["name"] = d.param->name;
        j["offset"] = d.param->offset;
        j["page"] = pageName(d.param->page);
        j["caption"] = d.caption;
        j["a"] = valueJson(*d.param, d.rawA, d.shownA);
        j["b"] = valueJson(*d.param, d.rawB, d.shownB);
        out["differences"].push_back(std::move(j));
    }
    return out;
}

} // namespace gyvar
