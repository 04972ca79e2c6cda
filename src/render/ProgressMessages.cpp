/*
 * Wraps a messenger in a callback that sends each progress report on as a message.
 */
#include "render/ProgressMessages.h"

#include "base/Messages.h"
#include "kit/app/Message.h"

PovRayConsole::ProgressSink ProgressMessages(kit::Messenger target)
{
    // The callback owns the messenger, so it can outlive this call.
    return [target = std::move(target)](const PovRayConsole::Progress& progress) {
        BMessage report(ZV_RENDER_PROGRESS);
        report.AddInt32(ZV_FIELD_PERCENT, progress.percent);
        report.AddInt32(ZV_FIELD_PIXELS, static_cast<int32>(progress.pixels));
        report.AddInt32(ZV_FIELD_TOTAL, static_cast<int32>(progress.total));
        // With frames at 0 both fields are left out, not sent as zeros.
        if (progress.frames > 0) {
            report.AddInt32(ZV_FIELD_FRAME, progress.frame);
            report.AddInt32(ZV_FIELD_FRAMES, progress.frames);
        }
        target.Send(report);
    };
}
