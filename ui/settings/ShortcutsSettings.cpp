/*
 * Builds one row per recordable shortcut and keeps the rows in step with the settings and the
 * layer. A recorder's signal goes through the presenter, a refusal is kept by name, and refresh()
 * then rewrites the rows; a binding changed elsewhere ends in the same refresh(). While a recorder
 * listens the layer is suspended, and the destructor lifts a suspension still in force.
 */
#include "ui/settings/ShortcutsSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "controller/Settings.h"
#include "controller/ShortcutBindings.h"
#include "ui/settings/GlobalShortcutLayer.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/ShortcutRecorder.h"

namespace tovra {

ShortcutsSettings::ShortcutsSettings(Settings& settings, GlobalShortcutLayer& layer, QWidget* parent)
    : QWidget(parent), settings_(settings), layer_(layer), presenter_(settings, layer) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    FormSection* section = form->addSection(QString::fromUtf8(ShortcutsPresenter::header));
    section_ = section;
    // The label is made in this case alone; showsUnavailable() relies on the pointer staying null
    // otherwise.
    if (!presenter_.available()) {
        unavailable_ = captionLabel(QString::fromUtf8(ShortcutsPresenter::unavailableText));
        section->addRow(unavailable_);
    }
    for (const auto& row : ShortcutsPresenter::rows) {
        const QString name = QString::fromLatin1(row.name);
        auto* holder = new QWidget;
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(2);
        auto* label = calloutLabel(QString::fromUtf8(row.label));
        label->setMinimumWidth(190);
        auto* recorder = new ShortcutRecorder(holder);
        // The recorders exist even without a working layer, so lookups and refresh() need no
        // special case; they just can't be used.
        recorder->setEnabled(presenter_.available());
        auto* message = captionLabel(QString());
        setCaptionColor(message, QColor(255, 159, 10));
        message->hide();
        grid->addWidget(label, 0, 0);
        grid->addWidget(recorder, 0, 1, Qt::AlignRight);
        grid->addWidget(message, 1, 0, 1, 2);
        section->addRow(holder);
        // Both maps get the same keys. refresh() walks the recorders and indexes the messages by
        // their names, so a name missing there would yield a null label.
        recorders_[name] = recorder;
        messages_[name] = message;
        connect(recorder, &ShortcutRecorder::recordingChanged, this, &ShortcutsSettings::suspendWhileRecording);
        connect(recorder, &ShortcutRecorder::recorded, this,
                [this, name](const QKeySequence& sequence) { record(name, sequence); });
        connect(recorder, &ShortcutRecorder::cleared, this, [this, name] {
            // refresh() prefers a refusal to the layer's own problem, so an old one must go before
            // the row is redrawn.
            refusals_.erase(name);
            presenter_.clear(name);
            refresh();
        });
    }
    form->finish();
    refresh();
    // Bindings changed elsewhere (another window, the layer's own re-grab, the file edited by
    // hand) show at once; a refused recording's warning no longer applies to a changed binding.
    connect(&settings, &Settings::changed, this, [this](const QString& key) {
        if (!ShortcutBindings::isBindingKey(key)) return;
        // The signal carries the full settings key while refusals are filed under the bare name,
        // so each name is converted before comparing.
        std::erase_if(refusals_, [&key](const auto& refusal) { return Settings::shortcutKey(refusal.first) == key; });
        refresh();
    });
}

ShortcutsSettings::~ShortcutsSettings() {
    if (suspended_) layer_.setSuspended(false);
}

// Looks at all the recorders rather than the sender, since one may start before another has
// stopped. In that overlap the answer stays true, and the layer hears nothing until the last one
// ends.
void ShortcutsSettings::suspendWhileRecording() {
    const bool recording = std::any_of(recorders_.begin(), recorders_.end(),
                                       [](const auto& entry) { return entry.second->isRecording(); });
    if (recording == suspended_) return;
    suspended_ = recording;
    layer_.setSuspended(recording);
}

ShortcutRecorder* ShortcutsSettings::recorder(const QString& name) const {
    const auto it = recorders_.find(name);
    return it == recorders_.end() ? nullptr : it->second;
}

QLabel* ShortcutsSettings::messageLabel(const QString& name) const {
    const auto it = messages_.find(name);
    return it == messages_.end() ? nullptr : it->second;
}

bool ShortcutsSettings::showsUnavailable() const { return unavailable_ != nullptr; }

QString ShortcutsSettings::footerText() const { return section_->footer()->text(); }

void ShortcutsSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void ShortcutsSettings::record(const QString& name, const QKeySequence& sequence) {
    if (const auto refusal = presenter_.record(name, sequence)) {
        // Filed after the presenter returns: the write and the restore inside it can raise
        // Settings::changed, whose handler erases this name's refusal.
        refusals_[name] = *refusal;
    } else {
        refusals_.erase(name);
    }
    refresh();
}

void ShortcutsSettings::refresh() {
    section_->setFooter(ShortcutsPresenter::footer(ShortcutBindings::recentKeysText(settings_)));
    // The footer above is still updated, but the rows are blanked and the layer is not asked for
    // texts or problems.
    if (!presenter_.available()) {
        for (auto& [name, recorder] : recorders_) recorder->setDisplayText(QString());
        for (auto& [name, label] : messages_) label->hide();
        return;
    }
    for (auto& [name, recorder] : recorders_) {
        recorder->setDisplayText(presenter_.displayText(name));
        QString text;
        // The refusal comes first because the earlier binding is back in place by now, and the
        // layer may find nothing wrong with it.
        if (const auto it = refusals_.find(name); it != refusals_.end()) {
            text = it->second;
        } else if (const auto problem = presenter_.problem(name)) {
            text = *problem;
        }
        messages_[name]->setText(text);
        messages_[name]->setVisible(!text.isEmpty());
    }
}

}  // namespace tovra
