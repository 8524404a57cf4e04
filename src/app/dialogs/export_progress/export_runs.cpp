#include "app/dialogs/export_progress/export_runs.h"

#include <QCoreApplication>

namespace tarnwell::app {
namespace {

// The export's files stay; the result says why the manifest is missing, in the user's language
// (the reason itself is the system's).
avi::ExportResult Told(avi::ExportResult result) {
    if (!result.manifestError.empty()) {
        result.error =
            QCoreApplication::translate("app", "The hash manifest could not be written: %1")
                .arg(QString::fromStdString(result.manifestError))
                .toStdString();
    }
    return result;
}

}  // namespace

avi::ExportResult RunAviWithManifest(const avi::ExportRequest& request,
                                     const std::atomic<bool>& cancel,
                                     const avi::ExportProgressFn& progress,
                                     const AviEngine& engine) {
    return Told(avi::RunAviExportWithManifest(request, cancel, progress, false, engine));
}

avi::ExportResult RunEvidenceWithManifest(const avi::ExportRequest& request,
                                          const std::atomic<bool>& cancel,
                                          const avi::ExportProgressFn& progress) {
    return Told(avi::RunEvidenceExportWithManifest(request, cancel, progress));
}

}  // namespace tarnwell::app
