#include "ThumbnailRenderer.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <QMetaObject>

namespace lexaro {

namespace {

// MuPDF prints its errors and warnings on stderr unless told otherwise.
void Quiet(void*, const char*) {}

QImage toImage(fz_context* ctx, fz_pixmap* pix) {
    const int w = fz_pixmap_width(ctx, pix);
    const int h = fz_pixmap_height(ctx, pix);
    const int n = fz_pixmap_components(ctx, pix);
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = samples + y * stride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x, src += n) dst[x] = qRgb(src[0], src[1], src[2]);
    }
    return image;
}

}  // namespace

QImage renderFirstPage(const QByteArray& pathUtf8, const QByteArray& passwordUtf8, int zoom) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) return {};
    fz_set_error_callback(ctx, Quiet, nullptr);
    fz_set_warning_callback(ctx, Quiet, nullptr);
    QImage image;
    fz_document* doc = nullptr;
    fz_page* page = nullptr;
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    fz_var(doc);
    fz_var(page);
    fz_var(pix);
    fz_var(dev);
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, pathUtf8.constData());
        if (fz_needs_password(ctx, doc) && !fz_authenticate_password(ctx, doc, passwordUtf8.constData()))
            fz_throw(ctx, FZ_ERROR_GENERIC, "password");
        page = fz_load_page(ctx, doc, 0);
        const fz_matrix ctm = fz_scale(zoom / 100.0f, zoom / 100.0f);
        const fz_irect box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm));
        pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pix, 255);
        dev = fz_new_draw_device(ctx, ctm, pix);
        fz_run_page(ctx, page, dev, fz_identity, nullptr);  // contents and annotations
        fz_close_device(ctx, dev);
        image = toImage(ctx, pix);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, pix);
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) { image = QImage(); }
    fz_drop_context(ctx);
    return image;
}

ThumbnailRenderer::ThumbnailRenderer(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

ThumbnailRenderer::~ThumbnailRenderer() { pool_.waitForDone(); }

void ThumbnailRenderer::request(const QString& path, const QString& password) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        pendingPath_ = path;
        pendingPassword_ = password;
        if (pending_) return;  // the queued task will take the newest request
        pending_ = true;
    }
    pool_.start([this] { renderPending(); });
}

void ThumbnailRenderer::forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
}

void ThumbnailRenderer::renderPending() {
    QString path, password;
    quint64 generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = pendingPath_;
        password = pendingPassword_;
        generation = generation_;
        pending_ = false;
    }
    const QImage image = renderFirstPage(path.toUtf8(), password.toUtf8(), 100);
    QMetaObject::invokeMethod(
        this,
        [this, image, generation] {
            bool newest;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                newest = generation == generation_;
            }
            if (newest && !image.isNull()) emit rendered(image);
        },
        Qt::QueuedConnection);
}

bool ThumbnailRenderer::waitIdle(int ms) { return pool_.waitForDone(ms); }

}  // namespace lexaro
