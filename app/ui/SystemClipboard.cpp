/*
 * Keeps the program's own data on the system clipboard under a private MIME type, with an optional
 * picture beside it.
 */
#include "app/ui/SystemClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* Clipboard() {
    // The cast gives null when there is no application object or only a non-GUI one, so each
    // caller must handle a null clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

bool SystemClipboardStore::HasProgramData() {
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(ClipboardManager::kMimeType);
}

bool SystemClipboardStore::PutProgramData(const std::string& block, const IRect& picture) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    // The explicit size keeps zero bytes inside the block.
    data->setData(ClipboardManager::kMimeType,
                  QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    // The picture is an extra: without a picture function, or with a null image, the block is
    // still stored and the result is true.
    if (m_picture) {
        const QImage image = m_picture(picture);
        if (!image.isNull())
            data->setImageData(image);
    }
    clipboard->setMimeData(data); // the clipboard owns it
    return true;
}

std::optional<std::string> SystemClipboardStore::GetProgramData() {
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    // An empty string means the clipboard holds no program data, while nullopt means there is no
    // clipboard at all.
    if (!data || !data->hasFormat(ClipboardManager::kMimeType))
        return std::string();
    const QByteArray bytes = data->data(ClipboardManager::kMimeType);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
