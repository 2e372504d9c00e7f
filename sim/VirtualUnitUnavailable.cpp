// The virtual unit on systems without pseudo-terminals (Windows): there is no device to hand the
// program, so making one fails with a message the pilot can read, and `--simulate` ends with it.
// Every other member exists only so that code naming them still links; none can be reached,
// because no object is ever made.

#include <stdexcept>

#include "sim/VirtualUnit.h"

namespace gyvar {

VirtualUnit::VirtualUnit(UnitType type) : type_(type)
{
    throw std::runtime_error("The virtual unit needs pseudo-terminals and is not available on this system.");
}

VirtualUnit::~VirtualUnit() = default;

HeliData VirtualUnit::Record() const { return record_; }
void VirtualUnit::SetRecord(const HeliData& record) { record_ = record; }
void VirtualUnit::SetProbeReply(ProbeReply reply) { probeReply_ = reply; }
void VirtualUnit::SetEchoHandshake(bool on) { echo_ = on; }
void VirtualUnit::SetChatterAfterStop(bool on) { chatter_ = on; }
void VirtualUnit::SetRecordDataBytes(int n) { dataBytes_ = n; }
void VirtualUnit::SetBytesPerSecond(int rate) { rate_ = rate; }
void VirtualUnit::SetRefusedOffset(int offset) { refused_ = offset; }
void VirtualUnit::SetSilentAfterSave(bool on) { silentAfterSave_ = on; }
void VirtualUnit::InjectBytes(const std::vector<std::uint8_t>& /*bytes*/) {}
void VirtualUnit::StartStreaming() {}
void VirtualUnit::Unplug() {}
bool VirtualUnit::Streaming() const { return false; }
std::size_t VirtualUnit::RecordsSent() const { return 0; }
std::size_t VirtualUnit::ProbesAnswered() const { return 0; }
std::vector<SaveFrame> VirtualUnit::Saves() const { return {}; }
std::vector<std::uint8_t> VirtualUnit::Received() const { return {}; }
bool VirtualUnit::WaitForSaves(std::size_t /*n*/, std::chrono::milliseconds /*timeout*/) const { return false; }
bool VirtualUnit::WaitForRecords(std::size_t /*n*/, std::chrono::milliseconds /*timeout*/) const { return false; }
bool VirtualUnit::WaitForStreaming(bool /*on*/, std::chrono::milliseconds /*timeout*/) const { return false; }
bool VirtualUnit::WaitForReceived(std::size_t /*n*/, std::chrono::milliseconds /*timeout*/) const { return false; }

} // namespace gyvar
