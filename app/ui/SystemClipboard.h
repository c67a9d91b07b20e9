// The program's clipboard data on the desktop's clipboard (QClipboard): the
// clipboard block under the program's MIME type (ClipboardManager::kMimeType)
// with a picture of the selection beside it as an image, so that a copy in
// one running KD20 pastes in another and other programs can paste the picture.
#pragma once

#include "app/ClipboardManager.h"

#include <QImage>

#include <functional>

class SystemClipboardStore : public ClipboardStore {
public:
    // The picture of a device rectangle of the view (a null image: none).
    using PictureSource = std::function<QImage(const IRect&)>;
    explicit SystemClipboardStore(PictureSource picture = {}) : m_picture(std::move(picture)) {}

    bool HasProgramData() override;
    bool PutProgramData(const std::string& block, const IRect& picture) override;
    std::optional<std::string> GetProgramData() override;

private:
    PictureSource m_picture;
};
