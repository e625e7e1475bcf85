#pragma once
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/Shadow.h"

namespace tovra {

// What one toast says.
struct ToastContent {
    QString message;
    QString systemImage;
    std::optional<QString> sourceBundleID;
    std::optional<QString> sourceAppName;

    bool hasSource() const { return sourceBundleID.has_value() || sourceAppName.has_value(); }
};

// The toast's capsule: an icon and one line of text on the frosted backdrop, with a soft
// shadow inside a transparent margin. Its size hint is its one-line ideal size; the text is
// never wrapped or cut. Paints itself (no child widgets) so the entrance can scale it.
class ToastView : public QWidget {
    Q_OBJECT
public:
    // Layout, in device-independent pixels.
    static constexpr int margin = 18;             // transparent room for the shadow
    static constexpr int horizontalPadding = 18;  // inside the capsule
    static constexpr int verticalPadding = 12;
    static constexpr int spacing = 9;             // icon to text
    static constexpr int symbolSize = 15;         // symbol, drawn like a 15-point glyph
    static constexpr int appIconSize = 24;
    static constexpr int textPixelSize = 14;
    static constexpr double shadowOpacity = 0.22;
    static constexpr double shadowRadius = 8;
    static constexpr double shadowOffsetY = 3;
    // The entrance starts from here.
    static constexpr double entranceScale = 0.98;
    static constexpr double entranceOffsetY = -3;

    // `appIcon`: the source application's icon when the content names a source (none when
    // it was not found (yet): the dashed-application symbol stands in). The program's own
    // bundle identifier shows the brand mark.
    ToastView(ToastContent content, Backdrop backdrop, std::optional<QImage> appIcon, QWidget* parent = nullptr);

    const ToastContent& content() const { return content_; }
    Backdrop backdrop() const { return backdrop_; }
    // The symbol drawn, or empty when the application's icon or the brand mark is drawn.
    QString shownSymbol() const;
    bool showsBrandMark() const;
    // Whether it would show the application's icon, had it one (a source that is not the program).
    bool wantsAppIcon() const;
    bool hasAppIcon() const { return appIcon_.has_value(); }
    // The icon arrived after the toast was shown.
    void setAppIcon(QImage icon);
    // Where the icon is drawn (at rest), in this widget's coordinates.
    QRectF iconRect() const;

    // 0 = the entrance's first frame, 1 = at rest. Values above 1 are the spring's overshoot.
    void setAppearance(qreal progress);
    qreal appearance() const { return appearance_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The capsule in this widget's coordinates (at rest).
    QRectF capsuleRect() const;
    static QFont messageFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize iconSize() const;

    ToastContent content_;
    Backdrop backdrop_;
    std::optional<QImage> appIcon_;
    qreal appearance_ = 1;
    DropShadow shadow_;  // the capsule's; its blur is made once, not on every frame
};

}  // namespace tovra
