// Acting on the dialogs a test's click opens: they run their own event loop, so the test
// looks for them from a timer, as a user would look at the screen.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace tessaport::testing {

// Runs `act` on the next modal widget of type T to open (polling every 10 ms); with the
// default T, on whatever modal widget opens first.
template <typename T = QWidget>
void OnNextModal(std::type_identity_t<std::function<void(T*)>> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start();
}

}  // namespace tessaport::testing
