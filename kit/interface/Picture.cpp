#include "kit/interface/Picture.h"

BPicture::BPicture()
    : m_ops(std::make_shared<kit::PictureData>())
{
}

// Copies own their drawing: recording into one never changes the other.
BPicture::BPicture(const BPicture& other)
    : m_ops(std::make_shared<kit::PictureData>(*other.m_ops))
{
}

BPicture& BPicture::operator=(const BPicture& other)
{
    if (this != &other)
        m_ops = std::make_shared<kit::PictureData>(*other.m_ops);
    return *this;
}

BPicture::~BPicture() = default;

void BPicture::Clear()
{
    m_ops = std::make_shared<kit::PictureData>();
}

void BPicture::Record(const kit::PictureOp& op)
{
    // A peer may still show the old drawing; it keeps its own reference.
    auto next = std::make_shared<kit::PictureData>(*m_ops);
    next->push_back(op);
    m_ops = std::move(next);
}

std::shared_ptr<const kit::PictureData> BPicture::Data() const
{
    return m_ops;
}
