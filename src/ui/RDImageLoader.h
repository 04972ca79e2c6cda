#pragma once

#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class BBitmap;

// Decodes pictures of image files off the window's thread, "image loader":
// each request names a file and the room the picture is to fit in, and the
// newest request is the one that counts. The image library reads the file
// (PictureReader) and the picture comes back as a bitmap of its rows. When a
// picture is ready (or the file turned out to be none that can be read) the
// loader sends
// ZV_IMAGE_DECODED with the request's serial to reportTo, which then takes
// the result. The loader thread lives only while there is work; the
// destructor waits for it.
class RDImageLoader {
public:
    explicit RDImageLoader(const BMessenger& reportTo);
    ~RDImageLoader();
    RDImageLoader(const RDImageLoader&) = delete;
    RDImageLoader& operator=(const RDImageLoader&) = delete;

    // The request's serial.
    int32 Load(const std::string& path, int32 maxWidth, int32 maxHeight);

    struct Picture {
        std::string path;
        // Null when the file is no picture that can be read.
        std::unique_ptr<BBitmap> bitmap;
        // The file's own size; 0 when unknown.
        int32 width = 0;
        int32 height = 0;
    };
    // The picture of that request, once; nothing when it is not the newest
    // or not ready.
    std::optional<Picture> Take(int32 serial);

private:
    struct Request {
        int32 serial;
        std::string path;
        int32 maxWidth;
        int32 maxHeight;
    };

    static status_t ThreadMain(void* data);
    void Work();

    BMessenger m_reportTo;
    std::mutex m_lock;
    // Guarded by m_lock.
    std::optional<Request> m_pending;
    std::optional<Picture> m_done;
    int32 m_doneSerial = 0;
    int32 m_serial = 0;
    bool m_working = false;
    thread_id m_worker = -1;
};
