#pragma once
#include <QWidget>

#include <map>

#include "ui/settings/ShortcutsPresenter.h"

class QLabel;

namespace tovra {

class FormSection;
class ShortcutRecorder;

// The Shortcuts tab: one recorder per recordable name, bound to the global shortcut layer;
// where that layer is unavailable the tab says so instead.
class ShortcutsSettings : public QWidget {
    Q_OBJECT
public:
    ShortcutsSettings(Settings& settings, GlobalShortcutLayer& layer, QWidget* parent = nullptr);
    ~ShortcutsSettings() override;

    ShortcutRecorder* recorder(const QString& name) const;
    QLabel* messageLabel(const QString& name) const;
    bool showsUnavailable() const;
    // The section's footer, which names the recent-clip shortcuts as bound now.
    QString footerText() const;

    // Re-reads every row from the layer.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void record(const QString& name, const QKeySequence& sequence);
    // The system-wide shortcuts rest while any recorder listens.
    void suspendWhileRecording();

    Settings& settings_;
    GlobalShortcutLayer& layer_;
    FormSection* section_ = nullptr;
    bool suspended_ = false;
    ShortcutsPresenter presenter_;
    std::map<QString, ShortcutRecorder*> recorders_;
    std::map<QString, QLabel*> messages_;
    // A refusal stays under its row until that row changes again.
    std::map<QString, QString> refusals_;
    QLabel* unavailable_ = nullptr;
};

}  // namespace tovra
