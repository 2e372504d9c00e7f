// Any bytes as a configuration file: read by the file code, then imported into one real main
// window (built once) and passed through an idle pass, as a pilot's Load does. Checked besides the
// sanitizers: a file of exactly 256 bytes is taken whole, any other size leaves the record alone;
// after the idle pass every track bar byte of the list in force lies inside its control's range.

#include <QCoreApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "window/MainWindow.h"
#include "record/ConfigFile.h"
#include "record/ParamCodec.h"
#include "record/ParamTable.h"
#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempDir.h"

namespace {

struct Fixture {
    TempDir dir;
    std::unique_ptr<gyvar::MainWindow> window;

    Fixture()
    {
        gyvar::AppOptions options;
        options.executable = dir.file("gyvar");
        options.autoScan = false;
        options.systemPorts = false;
        window = std::make_unique<gyvar::MainWindow>(options);
        window->show();
        QCoreApplication::processEvents();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gyvar::fuzz::app();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* f = new Fixture;  // one window for the whole run, like the program's
    const std::filesystem::path path = f->dir.write("import.cfg", std::string(reinterpret_cast<const char*>(data), size));

    gyvar::UnitRecord read{};
    read.bytes.fill(0x5A);
    const gyvar::UnitRecord untouched = read;
    const gyvar::Error r = gyvar::ConfigFile::read(path, read);
    GYVAR_FUZZ_CHECK(!r == (size == gyvar::kUnitRecordSize));
    if (!r) GYVAR_FUZZ_CHECK(std::memcmp(read.bytes.data(), data, size) == 0);
    else GYVAR_FUZZ_CHECK(read == untouched && r.kind == gyvar::ErrorKind::WrongSize);

    const gyvar::UnitRecord before = f->window->editRecord();
    f->window->importFrom(QString::fromStdString(path.string()));
    const gyvar::UnitRecord after = f->window->editRecord();
    GYVAR_FUZZ_CHECK(after == (!r ? read : before));

    f->window->onIdle();
    const gyvar::UnitRecord idle = f->window->editRecord();
    const auto list = gyvar::paramList(f->window->razoMode());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const gyvar::ParamSpec& p = gyvar::kParams[i];
        if (p.kind != gyvar::Kind::Track && p.kind != gyvar::Kind::Reversed) continue;
        const int position = gyvar::positionFromByte(p, idle.bytes[p.offset]);
        GYVAR_FUZZ_CHECK(position >= p.min && position <= p.max);
    }
    return 0;
}
