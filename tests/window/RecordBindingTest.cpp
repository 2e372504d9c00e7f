// Records into the page controls and back, on the form built from the Designer class.

#include <gtest/gtest.h>

#include <ostream>

#include <QRadioButton>
#include <QSlider>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/UnitRecord.h"
#include "record/ParamTable.h"
#include "record/RecordLimits.h"
#include "window/RecordBinding.h"
#include "window/MainFormFixture.h"

namespace gyvar {
namespace {

using test::MainForm;

// The state of one control: a track bar's position, or 1 / 0 for a checked / unchecked radio button.
int stateOf(const MainForm& f, const char* name)
{
    // A name may match a track bar or a radio button, and the track bar is tried first; -999 comes
    // back only after a failure is already recorded, so it never passes as a state.
    if (auto* s = f.get<QSlider>(name)) return s->value();
    if (auto* r = f.get<QRadioButton>(name)) return r->isChecked() ? 1 : 0;
    ADD_FAILURE() << "no control " << name;
    return -999;
}

void setState(const MainForm& f, const char* name, int value)
{
    // Sets the same two kinds of control stateOf reads; any non-zero value checks a radio button.
    if (auto* s = f.get<QSlider>(name)) s->setValue(value);
    else if (auto* r = f.get<QRadioButton>(name)) r->setChecked(value != 0);
    else ADD_FAILURE() << "no control " << name;
}

// A record byte by offset; the value is cast to uint8_t when written, so rows can give hex bytes
// such as 0xF6 as they are.
struct ByteAt {
    int offset;
    int value;
};
struct ControlState {
    const char* control;
    int value;
};

// One run through the binding: controls are set, a changed factory record is shown, the shown
// states are checked, the user's moves are applied and the written bytes are checked; an empty
// list skips its step.
struct Case {
    const char* what;
    std::vector<ControlState> before;  // controls set before the record is shown
    std::vector<ByteAt> record;        // bytes changed from the factory record
    std::vector<ControlState> shown;   // controls after the record is shown
    std::vector<ControlState> moved;   // user changes after that
    std::vector<ByteAt> stored;        // bytes written back from the controls
};

// Test listings name a case by what it shows rather than by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Worked values: travel byte 20 shows the low end 30 and stores 30; tail delay shows 6 for byte 6
// and 9 for byte 3, while byte 0 shows 10 and stores 2; signed 0x80 (-128) shows -100 and stores
// 0x9C; servo reverse 0xFF stores 0x2F, bits 0 to 3 and 5. The before lists show what an undefined
// group value leaves checked.
const Case kCases[] = {
    {"travel below its range shows the low end and is written back clamped",
     {}, {{110, 20}}, {{"TravelAil", 30}}, {}, {{110, 30}}},
    {"travel above its range", {}, {{111, 200}}, {{"TravelEle", 30}}, {}, {{111, 30}}},
    {"tail delay byte 6 shows 6", {}, {{188, 6}}, {{"HaltDelay", 6}}, {}, {{188, 6}}},
    {"tail delay byte 3 shows 9", {}, {{188, 3}}, {{"HaltDelay", 9}}, {}, {{188, 3}}},
    {"tail delay byte 0 shows the soft end", {}, {{188, 0}}, {{"HaltDelay", 10}}, {}, {{188, 2}}},
    {"tail delay moved to 10 stores 2", {}, {}, {}, {{"HaltDelay", 10}}, {{188, 2}}},
    {"signed byte 0xF6 shows -10", {}, {{151, 0xF6}}, {{"TrimAil", -10}}, {}, {{151, 0xF6}}},
    {"aileron trim at -125 stores 0x83", {}, {}, {}, {{"TrimAil", -125}}, {{151, 0x83}}},
    {"signed byte below the range", {}, {{187, 0x80}}, {{"GyroSense", -100}}, {}, {{187, 0x9C}}},
    {"servo reverse 0xFF shows all five and stores 0x2F",
     {}, {{123, 0xFF}},
     {{"SwashServo1", 1}, {"SwashServo2", 1}, {"SwashServo3", 1}, {"SwashServo4", 1}, {"SwashServo5", 1}},
     {}, {{123, 0x2F}}},
    {"servo 4 is bit 5 and the tail servo bit 3",
     {}, {{123, 0x20}},
     {{"SwashServo1", 0}, {"SwashServo2", 0}, {"SwashServo3", 0}, {"SwashServo4", 1}, {"SwashServo5", 0}},
     {{"SwashServo4", 0}, {"SwashServo5", 1}}, {{123, 0x08}}},
    {"stick reverse keeps only the low four bits",
     {}, {{92, 0xF5}},
     {{"StickRevAil", 1}, {"StickRevEle", 0}, {"StickRevPit", 1}, {"StickRevYaw", 0}}, {}, {{92, 0x05}}},
    {"orientation 3 checks the button reading Right",
     {}, {{125, 3}}, {{"OrientRear", 1}, {"OrientRight", 0}}, {}, {{125, 3}}},
    {"undefined orientation leaves the group and stores the index still checked",
     {{"OrientLeft", 1}}, {{125, 9}}, {{"OrientLeft", 1}, {"OrientRight", 0}}, {}, {{125, 2}}},
    {"undefined orientation with nothing checked keeps the byte",
     {}, {{125, 9}},
     {{"OrientRight", 0}, {"OrientFront", 0}, {"OrientLeft", 0}, {"OrientRear", 0}}, {}, {{125, 9}}},
    {"undefined swashplate leaves the group", {{"SwashH4_90", 1}}, {{122, 7}}, {{"SwashH4_90", 1}}, {}, {{122, 3}}},
    {"swashplate 4", {}, {{122, 4}}, {{"SwashH4_90_45", 1}}, {}, {{122, 4}}},
    {"rotor non-zero selects left", {}, {{126, 5}}, {{"RotorLeft", 1}, {"RotorRight", 0}}, {}, {{126, 1}}},
    {"rotor zero selects right", {{"RotorLeft", 1}}, {{126, 0}}, {{"RotorRight", 1}}, {}, {{126, 0}}},
    {"the aux group always shows its first choice", {}, {{130, 2}}, {{"AuxTailGyro", 1}}, {}, {{130, 0}}},
    {"undefined RAZO mode shows Disable and stores 0",
     {{"RigExtrem", 1}}, {{233, 7}}, {{"RigOff", 1}, {"RigExtrem", 0}}, {}, {{233, 0}}},
    {"RAZO mode 2", {}, {{233, 2}}, {{"RigFader", 1}}, {}, {{233, 2}}},
    {"RAZO agility above its range", {}, {{236, 30}}, {{"RigidAgility", 22}}, {}, {{236, 22}}},
    {"RAZO withdraw below its range", {}, {{239, 0}}, {{"RigidWithdraw", 2}}, {}, {{239, 2}}},
    {"factory values shown",
     {}, {},
     {{"TravelAil", 100}, {"GyroSense", 70}, {"HaltDelay", 6}, {"SwashTri120", 1}, {"OrientRight", 1},
      {"RotorRight", 1}, {"StickRevEle", 1}, {"StickRevPit", 1}, {"SwashServo5", 1}, {"RigOff", 1},
      {"RigidAgility", 8}, {"PilotChannel", 70}},
     {}, {}},
};

class RecordBindingCases : public ::testing::TestWithParam<Case> {};

TEST_P(RecordBindingCases, ShowAndWriteBack)
{
    const Case& c = GetParam();
    MainForm f;
    // Controls are set before any record is shown, so a case can check what an undefined radio
    // value leaves behind.
    for (const auto& s : c.before) setState(f, s.control, s.value);

    UnitRecord rec = kFactoryRecord;
    // Only the listed bytes differ from the factory record; the rest keep factory values for the
    // binding to show.
    for (const auto& b : c.record) rec[static_cast<std::size_t>(b.offset)] = static_cast<std::uint8_t>(b.value);

    const RecordBinding binding(&f.form);
    binding.recordToControls(rec);
    for (const auto& s : c.shown) EXPECT_EQ(stateOf(f, s.control), s.value) << s.control;

    for (const auto& m : c.moved) setState(f, m.control, m.value);
    // Writing into a copy of the shown record means any byte the binding leaves alone still holds
    // the shown value.
    UnitRecord out = rec;
    binding.controlsToRecord(out);
    for (const auto& b : c.stored) EXPECT_EQ(out[static_cast<std::size_t>(b.offset)], b.value) << "offset " << b.offset;
}

// Tests are named case0, case1 and so on by index, since the descriptions hold spaces; PrintTo
// still shows the description in listings.
INSTANTIATE_TEST_SUITE_P(Records, RecordBindingCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return "case" + std::to_string(param.index); });

// A linear search over kParams: true when any parameter entry has this offset.
bool isParamOffset(std::size_t i)
{
    for (const auto& p : kParams)
        if (p.offset == i) return true;
    return false;
}

TEST(RecordBinding, BytesOutsideTheTableSurviveUntouched)
{
    MainForm f;
    const RecordBinding binding(&f.form);
    UnitRecord rec{};
    // i * 37 + 11 wraps modulo 256, giving each offset a value unlike its neighbours' (0 gets 11,
    // 1 gets 48), so a byte written to the wrong place shows up.
    for (std::size_t i = 0; i < kUnitRecordSize; ++i) rec[i] = static_cast<std::uint8_t>(i * 37 + 11);
    binding.recordToControls(rec);
    UnitRecord out = rec;
    binding.controlsToRecord(out);
    for (std::size_t i = 0; i < kUnitRecordSize; ++i) {
        // Parameter bytes may be clamped on the way back, so only bytes outside the table are
        // compared.
        if (!isParamOffset(i)) {
            EXPECT_EQ(out[i], rec[i]) << "offset " << i;
        }
    }
}

TEST(RecordBinding, FactoryRecordRoundTripsExactlyAndAllParametersAreWritten)
{
    MainForm f;
    const RecordBinding binding(&f.form);
    binding.recordToControls(kFactoryRecord);
    // Every parameter byte, RAZO ones included, is rewritten from the controls.
    UnitRecord out = kFactoryRecord;
    // 0xEE marks every parameter byte, so one the binding skipped would keep it and make the
    // record differ.
    for (const auto& p : kParams) out[p.offset] = 0xEE;
    binding.controlsToRecord(out);
    EXPECT_EQ(out, kFactoryRecord);
}

TEST(RecordBinding, EveryPositionOfEveryTrackBarRoundTrips)
{
    MainForm f;
    const RecordBinding binding(&f.form);
    for (const auto& p : kParams) {
        // Only these kinds are a track bar named by the first control entry; the radio kinds are
        // covered by the other tests.
        if (p.kind != Kind::Track && p.kind != Kind::Reversed) continue;
        auto* s = f.get<QSlider>(p.controls[0].data());
        for (int pos = p.min; pos <= p.max; ++pos) {
            s->setValue(pos);
            UnitRecord rec = kFactoryRecord;
            binding.controlsToRecord(rec);
            // Moving the bar to the opposite end of its range makes recordToControls bring it
            // back; when pos is the minimum it goes to the maximum instead.
            s->setValue(p.min == pos ? p.max : p.min);
            binding.recordToControls(rec);
            EXPECT_EQ(s->value(), pos) << p.controls[0];
        }
    }
}

TEST(RecordBinding, FreeFunctionsBehaveAsTheBinding)
{
    MainForm f;
    UnitRecord rec = kFactoryRecord;
    rec[110] = 20;
    rec[233] = 3;
    recordToControls(&f.form, rec);
    EXPECT_EQ(f.get<QSlider>("TravelAil")->value(), 30);
    EXPECT_TRUE(f.get<QRadioButton>("RigExtrem")->isChecked());
    UnitRecord out = rec;
    controlsToRecord(&f.form, out);
    EXPECT_EQ(out[110], 30);
    EXPECT_EQ(out[233], 3);
}

// The core's rule for records sent to the unit and the page controls agree on every byte of every
// parameter, whatever the group showed before. The one difference is deliberate: the hidden aux
// group always shows its first button, but a value it can hold is kept by the rule.
TEST(RecordBinding, ControlsAndTheCoreRuleAgreeOnEveryByte)
{
    MainForm f;
    const RecordBinding binding(&f.form);
    for (const ParamSpec& p : kParams) {
        // Radio parameters are tried with every value from 0 to max shown before, since an
        // undefined byte can leave the previous choice checked; other kinds need only the factory
        // value as before.
        for (int before = p.kind == Kind::Radio ? 0 : p.factory; before <= (p.kind == Kind::Radio ? p.max : p.factory);
             ++before) {
            UnitRecord shown = kFactoryRecord;
            shown[p.offset] = static_cast<std::uint8_t>(before);
            for (int b = 0; b < 256; ++b) {
                const auto byte = static_cast<std::uint8_t>(b);
                // Showing the before record first puts the controls in that state ahead of each
                // tested byte.
                binding.recordToControls(shown);
                UnitRecord rec = shown;
                rec[p.offset] = byte;
                binding.recordToControls(rec);
                UnitRecord out = rec;
                binding.controlsToRecord(out);
                // The core rule gets the previously shown byte as its third argument, the state
                // the controls are in before rec is shown.
                const std::uint8_t core = RecordLimits::limited(p, byte, static_cast<std::uint8_t>(before));
                // An AlwaysFirst group shows its first button, so the controls store 0 where the
                // core rule keeps any byte the parameter holds.
                if (p.radioRead == RadioRead::AlwaysFirst && RecordLimits::holds(p, byte)) {
                    EXPECT_EQ(out[p.offset], 0) << p.name << " " << b;
                    EXPECT_EQ(core, byte) << p.name << " " << b;
                    continue;
                }
                // ASSERT stops the test at the first disagreement instead of reporting one failure
                // per byte.
                ASSERT_EQ(core, out[p.offset]) << p.name << " byte " << b << " shown before " << before;
            }
        }
    }
}

TEST(RecordBinding, AMissingOrMistypedControlFailsAtBinding)
{
    struct Broken {
        const char* control;
        std::function<void(MainForm&)> breakIt;
    };
    // Four ways to break the form: a renamed control, a deleted one, a label under a track bar's
    // name, and the renamed tab widget Configs.
    const Broken cases[] = {
        {"TrimAil", [](MainForm& f) { f.pages.TrimAil->setObjectName("Renamed"); }},
        {"RigExtrem", [](MainForm& f) { delete f.pages.RigExtrem; }},
        {"SwashServo4", [](MainForm& f) {
             f.pages.SwashServo4->setObjectName("Renamed");
             f.pages.Label38->setObjectName("SwashServo4");  // a label where a track bar belongs
         }},
        {"Configs", [](MainForm& f) { f.ui.Configs->setObjectName("Renamed"); }},
    };
    for (const auto& c : cases) {
        MainForm f;
        c.breakIt(f);
        // The binding's constructor must throw std::logic_error naming the missing control; a
        // construction without a throw counts as a failure.
        try {
            const RecordBinding binding(&f.form);
            ADD_FAILURE() << "binding accepted a form without " << c.control;
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.control), std::string::npos) << e.what();
        }
    }
    // A null form is refused the same way.
    EXPECT_THROW(RecordBinding(nullptr), std::logic_error);
}

} // namespace
} // namespace gyvar
