// The virtual unit on systems without pseudo-terminals (Windows): there is no device to hand the
// program, so making one fails with a message the pilot can read, and `--simulate` ends with it.
// Every other member exists only so that code naming them still links; none can be reached,
// because no object is ever made.

#include <stdexcept>

#include "sim/VirtualUnit.h"

namespace gyvar {

VirtualUnit::VirtualUnit(UnitType type) : type_(type)
{
    throw std::runtime_error("The virtual unit (--simulate) needs pseudo-terminals and is not available on Windows.");
}

VirtualUnit::~VirtualUnit() = default;

UnitRecord VirtualUnit::record() const { return record_; }
void VirtualUnit::setRecord(const UnitRecord& record) { record_ = record; }
void VirtualUnit::setProbeReply(ProbeReply reply) { probeReply_ = reply; }
void VirtualUnit::setEchoHandshake(bool on) { echo_ = on; }
void VirtualUnit::setChatterAfterStop(bool on) { chatter_ = on; }
void VirtualUnit::setRecordDataBytes(int n) { dataBytes_ = n; }
void VirtualUnit::setBytesPerSecond(int rate) { rate_ = rate; }
void VirtualUnit::setRefusedOffset(int offset) { refused_ = offset; }
void VirtualUnit::setSilentAfterSave(bool on) { silentAfterSave_ = on; }
void VirtualUnit::injectBytes(const std::vector<std::uint8_t>& /*bytes*/) {}
void VirtualUnit::startStreaming() {}
void VirtualUnit::unplug() {}
bool VirtualUnit::isStreaming() const { return false; }
std::size_t VirtualUnit::recordsSent() const { return 0; }
std::size_t VirtualUnit::probesAnswered() const { return 0; }
std::vector<SaveFrame> VirtualUnit::saves() const { return {}; }
std::vector<std::uint8_t> VirtualUnit::received() const { return {}; }
bool VirtualUnit::waitForSaves(std::size_t /*n*/, std::chrono::milliseconds /*timeout*/) const { return false; }
bool VirtualUnit::waitForRecords(std::size_t /*n*/, std::chrono::milliseconds /*timeout*/) const { return false; }
bool VirtualUnit::waitForStreaming(bool /*on*/, std::chrono::milliseconds /*timeout*/) const { return false; }
bool VirtualUnit::waitForReceived(std::size_t /*n*/, std::chrono::milliseconds /*timeout*/) const { return false; }

} // namespace gyvar
