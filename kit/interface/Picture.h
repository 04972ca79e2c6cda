#pragma once

#include "kit/interface/DisplayEngine.h"

#include <memory>

// Drawing recorded through a view (BView::BeginPicture), to be drawn again
// later: by a picture button, for one.
class BPicture {
public:
    BPicture();
    BPicture(const BPicture& other);
    BPicture& operator=(const BPicture& other);
    virtual ~BPicture();

    // Kit use.
    void Clear();
    void Record(const kit::PictureOp& op);
    std::shared_ptr<const kit::PictureData> Data() const;

private:
    std::shared_ptr<kit::PictureData> m_ops;
};
