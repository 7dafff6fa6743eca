/*
 * Keeps a locked registry of named images, images still to be drawn, and per-name labels and
 * toggle states for screen readers. A name sits in the finished map or the to-be-drawn map, not
 * both, because each registerImage erases it from the other. imageNamed draws a pending image on
 * its first request, stamps the label and toggle state into the stored copy's text, and falls back
 * to the Qt resources when nothing is registered. Labels and toggle states are kept by name apart
 * from the images, so they may be set before or after the image.
 */
#include "platform/ui/core/Image.h"
#include "platform/ui/core/ImageToggle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>

namespace ui {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, QImage> images;
    // Images drawn when first asked for, until then.
    std::map<std::string, std::function<QImage()>> drawings;
    std::map<std::string, std::string> labels;
    std::map<std::string, bool> checked;
};

// The key of an image's text that holds what it shows.
const QString kAccessibilityLabelKey = QStringLiteral("trevanto.accessibilityLabel");
// The key of an image's text that holds the toggle state it stands for ("1", "0").
const QString kAccessibilityCheckedKey = QStringLiteral("trevanto.accessibilityChecked");

QImage labelled(QImage image, const std::string& label) {
    if (!label.empty() && !image.isNull()) image.setText(kAccessibilityLabelKey, QString::fromStdString(label));
    return image;
}

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void registerImage(const std::string& name, const QImage& image) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.drawings.erase(name);
    r.images[name] = image;
}

void registerImage(const std::string& name, std::function<QImage()> draw) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.images.erase(name);
    r.drawings[name] = std::move(draw);
}

int registerImagesFromDirectory(const std::string& directory) {
    int count = 0;
    const QDir folder(QString::fromStdString(directory));
    // Names lose only the last extension, so "a.b.png" registers as "a.b"; two files with one base
    // name both count, and the one registered later replaces the other.
    for (const QFileInfo& file : folder.entryInfoList({"*.png", "*.jpg", "*.svg"}, QDir::Files)) {
        QImage image(file.absoluteFilePath());
        if (image.isNull()) continue;
        registerImage(file.completeBaseName().toStdString(), image);
        ++count;
    }
    return count;
}

void setAccessibilityLabelForImageNamed(const std::string& name, const std::string& label) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.labels[name] = label;
}

std::string imageAccessibilityLabel(const QImage& image) { return image.text(kAccessibilityLabelKey).toStdString(); }

void setAccessibilityToggleForImageNamed(const std::string& name, const std::string& label, bool checked) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.labels[name] = label;
    r.checked[name] = checked;
}

std::optional<bool> imageAccessibilityChecked(const QImage& image) {
    const QString checked = image.text(kAccessibilityCheckedKey);
    // No stored state means the image stands for no toggle; any text other than "1" reads as
    // unchecked.
    if (checked.isEmpty()) return std::nullopt;
    return checked == QLatin1String("1");
}

QImage imageNamed(const std::string& name) {
    if (name.empty()) return {};
    std::string label;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        if (auto it = r.labels.find(name); it != r.labels.end()) label = it->second;
        QString checked;
        // A name without a toggle gives an empty state, which imageAccessibilityChecked then reads
        // as none.
        if (auto it = r.checked.find(name); it != r.checked.end()) checked = it->second ? QStringLiteral("1") : QStringLiteral("0");
        if (auto it = r.drawings.find(name); it != r.drawings.end()) {
            // Drawn under the lock: a second thread asking meanwhile waits for this drawing.
            const std::function<QImage()> draw = std::move(it->second);
            r.drawings.erase(it);
            // An empty draw function stores a null image, which is then returned as it is.
            r.images[name] = draw ? draw() : QImage();
        }
        if (auto it = r.images.find(name); it != r.images.end()) {
            // Labelled once and kept so: setText copies the picture, which a cell asking for
            // its mark at every configure would otherwise pay each time.
            if (!it->second.isNull() && imageAccessibilityLabel(it->second) != label)
                it->second.setText(kAccessibilityLabelKey, QString::fromStdString(label));
            if (!it->second.isNull() && it->second.text(kAccessibilityCheckedKey) != checked)
                it->second.setText(kAccessibilityCheckedKey, checked);
            return it->second;
        }
    }
    // Resource images are loaded at each call, not cached, and carry the label but no toggle
    // state; for "eye" the tries are ":/images/eye.png", then .jpg, .svg and the bare name.
    const QString base = QStringLiteral(":/images/") + QString::fromStdString(name);
    for (const char* ext : {".png", ".jpg", ".svg", ""}) {
        const QString path = base + QLatin1String(ext);
        if (QFile::exists(path)) {
            QImage image(path);
            if (!image.isNull()) return labelled(image, label);
        }
    }
    return {};
}

}  // namespace ui
