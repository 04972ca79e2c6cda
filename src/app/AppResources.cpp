/*
 * Builds one table of the resources compiled into the executable and registers it with the kit.
 * Each row gives a type, an id, a name, and the address and size of the data. The small values are
 * constants here, and the pictures come from the embedded data.
 */
#include "app/AppResources.h"

#include "kit/app/AppDefs.h"
#include "kit/interface/AppFileInfo.h"
#include "kit/storage/Resources.h"

#include "EmbeddedResources.h"

#include <iterator>
#include <mutex>

namespace {

// An array rather than a pointer, so that sizeof in the table counts the whole text with its
// terminating null.
constexpr char kSignature[] = "application/x-vnd.ZV-Raydock";
// A named object because the table stores its address, as it does for the version below.
constexpr uint32 kLaunchFlags = B_MULTIPLE_LAUNCH;
constexpr version_info kVersion = {
    1, 0, 1, B_APPV_FINAL, 0,
    "Scenecaster",
    "Scenecaster 1.0.1, a desktop front end for the POV-Ray ray tracer, by ZV",
};
constexpr char kFileType[] = "application/x-vnd.Be-elfexecutable";
// The application declares no document types: the list has no entries.
constexpr char kSupportedTypes[] = "";

}

void RegisterAppResources()
{
    // If two threads call at once, the second waits until the first has finished registering, so
    // the resources are there for both when they return.
    static std::once_flag once;
    std::call_once(once, [] {
        // Made here rather than at start-up, so the sizes of the built-in
        // files are surely set when the table reads them.
        static const kit::ResourceEntry table[] = {
            { B_MIME_TYPE, 1, kit::kSignatureResource, kSignature, sizeof kSignature },
            { B_APP_FLAGS_TYPE, 1, kit::kLaunchFlagsResource, &kLaunchFlags, sizeof kLaunchFlags },
            { B_VERSION_INFO_TYPE, 1, kit::kVersionResource, &kVersion, sizeof kVersion },
            { B_MIME_TYPE, 2, kit::kFileTypeResource, kFileType, sizeof kFileType },
            { B_MESSAGE_TYPE, 1, kit::kSupportedTypesResource, kSupportedTypes, 0 },
            { B_LARGE_ICON_TYPE, 101, kit::kLargeIconResource, embedded::scenecaster_32_png,
                embedded::scenecaster_32_png_size },
            { B_MINI_ICON_TYPE, 101, kit::kMiniIconResource, embedded::scenecaster_16_png,
                embedded::scenecaster_16_png_size },
            { 'JPEG', 1, "RDAbout.jpg", embedded::RDAbout_jpg, embedded::RDAbout_jpg_size },
        };
        // The table and the constants it points to are static, so the pointers handed over stay
        // valid after the lambda returns.
        kit::RegisterResources(table, std::size(table));
    });
}
