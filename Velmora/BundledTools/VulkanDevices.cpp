/*
 * Asks the system's Vulkan loader, opened with dlopen, for the type of each physical device, and
 * decides from those types whether a hardware device exists. The query creates a throwaway Vulkan
 * 1.0 instance, reads the properties of each device it enumerates, destroys the instance and
 * unloads the library. hardwarePresent caches the answer in a function-local static.
 */
#include "Velmora/BundledTools/VulkanDevices.h"

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <dlfcn.h>

#include <algorithm>

namespace velmora::VulkanDevices {

std::vector<int> deviceTypes() {
    void* loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!loader) return {};
    std::vector<int> types;
    const auto getProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(loader, "vkGetInstanceProcAddr"));
    // Global functions such as vkCreateInstance are looked up with a null instance, while instance
    // functions need the created one.
    const auto createInstance =
        getProc ? reinterpret_cast<PFN_vkCreateInstance>(getProc(nullptr, "vkCreateInstance")) : nullptr;
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Velmora";
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    VkInstance instance = VK_NULL_HANDLE;
    if (createInstance && createInstance(&info, nullptr, &instance) == VK_SUCCESS) {
        const auto enumerate =
            reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(getProc(instance, "vkEnumeratePhysicalDevices"));
        const auto properties =
            reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(getProc(instance, "vkGetPhysicalDeviceProperties"));
        const auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(getProc(instance, "vkDestroyInstance"));
        uint32_t count = 0;
        if (enumerate && properties && enumerate(instance, &count, nullptr) == VK_SUCCESS && count > 0) {
            std::vector<VkPhysicalDevice> devices(count);
            // VK_INCOMPLETE is a positive success code, so it is accepted too, and count then
            // holds how many handles were actually written.
            if (enumerate(instance, &count, devices.data()) >= VK_SUCCESS) {
                devices.resize(count);
                for (VkPhysicalDevice device : devices) {
                    VkPhysicalDeviceProperties p{};
                    properties(device, &p);
                    types.push_back(int(p.deviceType));
                }
            }
        }
        if (destroy) destroy(instance, nullptr);
    }
    dlclose(loader);
    return types;
}

bool anyHardware(const std::vector<int>& types) {
    return std::any_of(types.begin(), types.end(), [](int type) { return type != VK_PHYSICAL_DEVICE_TYPE_CPU; });
}

bool hardwarePresent() {
    // The value is initialised once, on the first call and thread-safely by the language rules;
    // later calls return the cached answer.
    static const bool present = anyHardware(deviceTypes());
    return present;
}

}  // namespace velmora::VulkanDevices
