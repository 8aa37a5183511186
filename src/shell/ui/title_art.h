#pragma once
#include <QWidget>

namespace pw {

// The product's title picture on black with the red "BETA 0.6" label and two thick red crossed
// lines beside it: the splash window and the About box both stand on it.
class TitleArt : public QWidget {
public:
    explicit TitleArt(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {580, 190}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace pw
