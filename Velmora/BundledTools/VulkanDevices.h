#pragma once

#include <vector>

// Which Vulkan devices the machine offers, asked of the Vulkan loader when it
// is installed (loaded at run time: the application does not need it).
namespace velmora::VulkanDevices {

// The VkPhysicalDeviceType of every device; empty without a loader, a
// driver or a device.
std::vector<int> deviceTypes();

// True when one of the types is a GPU (anything but the CPU type that
// software drivers such as Mesa's lavapipe report).
bool anyHardware(const std::vector<int>& types);

// anyHardware(deviceTypes()), asked once per process.
bool hardwarePresent();

}  // namespace velmora::VulkanDevices
