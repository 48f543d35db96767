#pragma once
// The start-up window: a small centred panel shown while the settings and the
// calibration load, with the installation date. The program closes it when the
// main window takes over 500 ms later.
#include <QWidget>
#include <string>

namespace kelmar::ui {

class Splash : public QWidget {
    Q_OBJECT
public:
    /// `setupDate` is the stored installation date ("yyyy-mm-dd").
    explicit Splash(const std::string& setupDate, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString setupDate_;
};

}  // namespace kelmar::ui
