// The print-colour proof, the cutout, and the choice of the printer profile.
#include "Velmora/AppModel/AppModel.h"

#include "Velmora/AppModel/JobSteps.h"
#include "Velmora/AppModel/Texts.h"
#include "Velmora/AppModel/UserDialogs.h"
#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/WorkFolder.h"
#include "Velmora/BundledTools/ColorTool.h"

#include <QPointer>
#include <algorithm>

namespace velmora {

namespace {

// Proofs are looked at on screen; a larger picture only costs time.
constexpr int proofLongSide = 1600;

QSize proofSize(QSize picture) {
    // The scale brings the longer side down to at most 1600 and never enlarges. For example,
    // 4000×3000 gives a = 0.4, so 1600×1200, while 800×600 gives a = 1 and stays unchanged. Each
    // side is at least 1.
    const double a = std::min(double(proofLongSide) / std::max(picture.width(), picture.height()), 1.0);
    return QSize(std::max(1, int(a * picture.width())), std::max(1, int(a * picture.height())));
}

AppModel::Proof makeProof(const QImage& picture, const std::optional<QString>& profile, const QString& key,
                          std::stop_token stop) {
    // The scaled picture is written as a PNG into a work folder for ColorTool to read. The key is
    // attached so that finishProof can check whether the proof is still current.
    WorkFolder folder;
    const QString input = folder.filePath(QStringLiteral("in.png"));
    ImageFile::writePNG(JobSteps::drawnCovering(picture, proofSize(picture.size())), input, std::nullopt,
                        ImageFile::Compression::fast);
    ColorTool::Proof proof = ColorTool::proof(input, profile, stop);
    return AppModel::Proof{std::move(proof.image), std::move(proof.mask), proof.percent, key};
}

}  // namespace

void AppModel::refreshProofIfNeeded() {
    if (!m_proofEnabled || !m_source) return;
    // The picture is captured as a shared pointer, so the worker keeps it alive even if the source
    // or cutout is replaced.
    const std::shared_ptr<const QImage> picture = inCutoutMode() && m_cutout ? m_cutout->image : m_source->image;
    const QString key = proofKey();
    if (m_proof && m_proof->key == key) return;
    // Only one proof runs at a time; finishProof calls this method again, which picks up inputs
    // that changed in the meantime.
    if (m_isProofing) return;
    // A failure stays shown until an input of the proof changes.
    if (m_failedProofKey == key) return;
    // The key differs from the failed one, so the old failure no longer applies.
    m_failedProofKey.reset();

    assign(m_isProofing, true, &AppModel::isProofingChanged);
    assign(m_proofError, std::optional<QString>(), &AppModel::proofErrorChanged);

    const QPointer<AppModel> self(this);
    const std::optional<QString> profile = m_printerProfile;
    // The proof task is not stored in m_runTask, so cancel does not stop it.
    m_threads.start([self, picture, profile, key](std::stop_token stop) {
        std::optional<Proof> proof;
        std::optional<QString> error;
        try {
            proof = makeProof(*picture, profile, key, stop);
        } catch (const std::exception& e) {
            error = errorDescription(e);
        }
        if (stop.stop_requested()) return;
        WorkerThreads::post(self.data(), [self, key, proof = std::move(proof), error] {
            if (self) self->finishProof(key, proof, error);
        });
    });
}

void AppModel::finishProof(const QString& key, std::optional<Proof> proof, const std::optional<QString>& error) {
    if (proof) {
        // A proof whose inputs changed while it ran is discarded.
        if (proofKey() == key) {
            m_proof = std::move(proof);
            emit proofChanged();
            emit stateChanged();
        }
    } else {
        assign(m_proofError, error, &AppModel::proofErrorChanged);
        // Remembering the failing key stops refreshProofIfNeeded from retrying the same inputs;
        // retryProof clears it.
        m_failedProofKey = key;
    }
    assign(m_isProofing, false, &AppModel::isProofingChanged);
    refreshProofIfNeeded();
}

void AppModel::retryProof() {
    m_failedProofKey.reset();
    refreshProofIfNeeded();
}

void AppModel::prepareCutoutIfNeeded() {
    // Does nothing outside cutout mode, when a cutout already exists, while one is being made, or
    // without a source.
    if (!inCutoutMode() || m_cutout || m_isPreparingCutout || !m_source) return;
    const std::shared_ptr<const QImage> from = m_source->image;
    // A failure stays shown until another source is opened.
    if (m_failedCutoutSource == from) return;
    m_failedCutoutSource.reset();

    assign(m_isPreparingCutout, true, &AppModel::isPreparingCutoutChanged);
    assign(m_cutoutFailed, std::optional<QString>(), &AppModel::cutoutFailedChanged);

    const QPointer<AppModel> self(this);
    m_threads.start([self, from](std::stop_token stop) {
        std::shared_ptr<const QImage> result;
        std::optional<QString> error;
        try {
            result = std::make_shared<const QImage>(BackgroundRemover::removeBackground(*from, stop));
        } catch (const std::exception& e) {
            error = errorDescription(e);
        }
        if (stop.stop_requested()) return;
        WorkerThreads::post(self.data(), [self, from, result, error] {
            if (self) self->finishCutout(from, result, error);
        });
    });
}

void AppModel::finishCutout(const std::shared_ptr<const QImage>& from, std::shared_ptr<const QImage> result,
                            const std::optional<QString>& error) {
    if (result) {
        // A cutout is kept only if the source image is still the same object it was made from.
        if (m_source && m_source->image == from) {
            m_cutout = Cutout{std::move(result)};
            emit cutoutChanged();
            emit stateChanged();
        }
    } else {
        assign(m_cutoutFailed, error, &AppModel::cutoutFailedChanged);
        m_failedCutoutSource = from;
    }
    assign(m_isPreparingCutout, false, &AppModel::isPreparingCutoutChanged);
    // A source opened while this cutout ran is prepared now. The proof is then refreshed and can
    // switch to the cutout picture.
    prepareCutoutIfNeeded();
    refreshProofIfNeeded();
}

void AppModel::retryCutout() {
    m_failedCutoutSource.reset();
    prepareCutoutIfNeeded();
}

void AppModel::choosePrinterProfile() {
    if (!m_services.dialogs) return;
    const QPointer<AppModel> self(this);
    m_services.dialogs->chooseFile(
        UserDialogs::FileKind::iccProfile, ModelTexts::chooseProfileMessage, [self](const QString& path) {
            if (!self) return;
            // The profile is checked on a worker before it is applied. self is tested first
            // because m_threads belongs to the model.
            self->m_threads.start([self, path](std::stop_token stop) {
                std::optional<QString> error;
                try {
                    ColorTool::checkProfile(path, stop);
                } catch (const std::exception& e) {
                    error = errorDescription(e);
                }
                if (stop.stop_requested()) return;
                WorkerThreads::post(self.data(), [self, path, error] {
                    if (!self) return;
                    // A profile that passes the check is applied and saved through
                    // setPrinterProfile; one that fails shows an alert and leaves the current
                    // profile unchanged.
                    if (!error)
                        self->setPrinterProfile(path);
                    else if (self->m_services.dialogs)
                        self->m_services.dialogs->showAlert(ModelTexts::unusableProfile, *error);
                });
            });
        });
}

}  // namespace velmora
