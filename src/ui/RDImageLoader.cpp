/*
 * Decodes image files on a worker thread. Load leaves a request in a one-place slot; Work empties
 * it, decodes without the lock, stores the result and sends the serial that the receiver passes to
 * Take. A newer request replaces a waiting one, which is then neither decoded nor reported.
 */
#include "ui/RDImageLoader.h"

#include "base/Messages.h"
#include "image/PictureReader.h"
#include "kit/app/Message.h"
#include "kit/interface/Bitmap.h"

RDImageLoader::RDImageLoader(const BMessenger& reportTo)
    : m_reportTo(reportTo)
{
}

RDImageLoader::~RDImageLoader()
{
    thread_id worker;
    {
        std::lock_guard guard(m_lock);
        m_pending.reset();
        // The wait comes after the lock is released: Work needs m_lock to store its picture and to
        // find the slot empty, so waiting with it held would never end.
        worker = m_working ? m_worker : -1;
    }
    // A picture being decoded is let finish; nothing else is begun.
    if (worker >= 0)
        wait_for_thread(worker, nullptr);
}

int32 RDImageLoader::Load(const std::string& path, int32 maxWidth, int32 maxHeight)
{
    std::lock_guard guard(m_lock);
    int32 serial = ++m_serial;
    m_pending = Request { serial, path, maxWidth, maxHeight };
    // Work finds the slot empty and clears m_working under one lock, so a request placed while the
    // flag is set is still picked up by the running thread.
    if (!m_working) {
        thread_id worker = spawn_thread(ThreadMain, "image loader", B_NORMAL_PRIORITY, this);
        if (worker < 0) {
            // No thread: the picture is missing, not the window stuck.
            m_pending.reset();
            m_done = Picture { path, nullptr, 0, 0 };
            m_doneSerial = serial;
            BMessage decoded(ZV_IMAGE_DECODED);
            decoded.AddInt32(ZV_FIELD_SERIAL, serial);
            m_reportTo.SendMessage(&decoded);
            return serial;
        }
        m_working = true;
        m_worker = worker;
        resume_thread(worker);
    }
    return serial;
}

std::optional<RDImageLoader::Picture> RDImageLoader::Take(int32 serial)
{
    std::lock_guard guard(m_lock);
    // If 5 is requested while 4 is being decoded, Take(4) gives nothing.
    if (!m_done || m_doneSerial != serial || serial != m_serial)
        return std::nullopt;
    std::optional<Picture> taken = std::move(m_done);
    // A moved-from optional still counts as filled; without the reset a second Take would return
    // an emptied picture.
    m_done.reset();
    return taken;
}

status_t RDImageLoader::ThreadMain(void* data)
{
    static_cast<RDImageLoader*>(data)->Work();
    return B_OK;
}

void RDImageLoader::Work()
{
    for (;;) {
        Request request;
        {
            std::lock_guard guard(m_lock);
            if (!m_pending) {
                m_working = false;
                return;
            }
            request = *m_pending;
            m_pending.reset();
        }
        Picture picture { request.path, nullptr, 0, 0 };
        ::Picture rows;
        if (PictureReader().Read(request.path, request.maxWidth, request.maxHeight, rows) == B_OK) {
            picture.bitmap = std::make_unique<BBitmap>(rows.width, rows.height, std::move(rows.rgba));
            picture.width = rows.imageWidth;
            picture.height = rows.imageHeight;
        }
        {
            std::lock_guard guard(m_lock);
            // Stored before the message goes out, so the receiver finds the picture when it calls
            // Take.
            m_done = std::move(picture);
            m_doneSerial = request.serial;
        }
        BMessage decoded(ZV_IMAGE_DECODED);
        decoded.AddInt32(ZV_FIELD_SERIAL, request.serial);
        m_reportTo.SendMessage(&decoded);
    }
}
