#pragma once

#include "ui_kit/AttributedString.h"
#include "ui_kit/Button.h"

#include <QImage>
#include <QRectF>
#include <QSize>

#include <optional>

// A button whose title may be a note name: it re-titles itself into the user's naming style and
// draws sharp and flat signs smaller and raised. A light title casts a soft dark shadow, so that it
// stays readable over the light parts of a theme's picture.
class AccidentalButton : public Button {
    Q_OBJECT

public:
    explicit AccidentalButton(QWidget* parent = nullptr);

    // The title edge insets of the styled buttons: the title sits a little above the centre.
    static inline const QMarginsF styledTitleInsets { 0, -7, 0, 0 };

    // Re-titles a button whose title names a note into the naming style of the settings.
    virtual void applyNoteNaming();
    // Rebuilds the styled title of the normal state from its plain title.
    virtual void styleAccidentals();

    void awakeFromNib() override;
    void setTitle(const std::optional<QString>& title, ControlState state = ControlState::normal) override;

    // The light title's shadow: blur radius in points, and how much darker than a plain blur of the
    // letters it is; thin small letters over a light picture need a darker one.
    static constexpr double titleShadowRadius = 8;
    [[nodiscard]] double titleShadowStrength() const { return titleShadowStrength_; }
    void setTitleShadowStrength(double strength);

protected:
    void paintBeneathTitle(QPainter& painter, const AttributedString& title) override;

private:
    // What the shadow and rim beneath the title were made for.
    struct TitleLook {
        AttributedString title;
        QSize size;
        double scale = 1;
        QRectF titleRect;
        int dpiX = 0;
        int dpiY = 0;
        friend bool operator==(const TitleLook&, const TitleLook&) = default;
    };
    std::optional<TitleLook> beneathTitleLook_;
    QImage beneathTitle_;
    double titleShadowStrength_ = 2;
};
