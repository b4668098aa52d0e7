// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/links.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string_view>

namespace radio {

namespace {

const Links* linkedIn = nullptr;

// Stand-ins while the module cannot be loaded: each says "not reached" as a
// link whose peer never answers would.
class InertRig final : public RigLink {
 public:
  InertRig() {
    // Nobody can have set onReport while the constructor runs, so the report waits for the event
    // loop. With `context_` as receiver, a link destroyed before then takes the pending call with
    // it.
    QTimer::singleShot(0, &context_, [this] {
      if (onReport) onReport(std::nullopt);
    });
  }
  void command(const std::string&, Answer) override {}
  void dropCommands() override {}

 private:
  QObject context_;
};

// Answers within the call itself, with no timer: by the first send the owner has had time to set
// onReached.
class InertKeyer final : public Keyer {
 public:
  void send(const std::string&) override { refused(); }
  void sendText(const std::string&, int) override { refused(); }
  void stop() override {}

 private:
  void refused() {
    if (onReached) onReached(false);
  }
};

class InertWinkeyer final : public WinkeyerLink {
 public:
  InertWinkeyer() {
    QTimer::singleShot(0, &context_, [this] {
      if (onReached) onReached(std::nullopt);
    });
  }
  void sendText(const std::string&) override {}
  void stop() override {}
  void setSpeed(int) override {}
  std::optional<int> revision() const override { return std::nullopt; }

 private:
  QObject context_;
};

class InertCluster final : public cluster::ClusterLink {
 public:
  InertCluster() {
    QTimer::singleShot(0, &context_, [this] {
      if (onState) onState("not reached");
    });
  }

 private:
  QObject context_;
};

const Links& inert() {
  static const Links table{
      RAVNIK_VERSION,
      [](QString, quint16, RigLink::Timing) -> std::unique_ptr<RigLink> { return std::make_unique<InertRig>(); },
      [](const QString&, quint16) -> std::unique_ptr<Keyer> { return std::make_unique<InertKeyer>(); },
      [](const QString&, const winkeyer::Setup&) -> std::unique_ptr<WinkeyerLink> {
        return std::make_unique<InertWinkeyer>();
      },
      [](QString, quint16, std::function<std::string()>,
         cluster::ClusterLink::Timing) -> std::unique_ptr<cluster::ClusterLink> {
        return std::make_unique<InertCluster>();
      },
      [](const QString&) { return std::vector<SettingsWindow::SerialPort>{}; }};
  return table;
}

const Links& loaded() {
  // Beside the program in the build folder; installed, in the program's own
  // folder under the library folder. Never a path from outside.
  const QString dir = QCoreApplication::applicationDirPath();
  const QString places[] = {dir + QStringLiteral("/ravnik-links.so"),
                            dir + QStringLiteral("/" RAVNIK_LINKS_FROM_BINDIR "/ravnik-links.so")};
  // This text stands only when no file exists in either place; loadLinks overwrites it when a file
  // is found but does not load.
  std::string error = "ravnik-links.so is neither beside the program nor in " +
                      QFileInfo(places[1]).absolutePath().toStdString();
  for (const QString& file : places) {
    if (!QFileInfo::exists(file)) continue;
    if (const Links* found = loadLinks(file, error)) return *found;
    // The first file that exists decides. A misfit beside the program is reported, not covered up
    // by a module from the second folder.
    break;
  }
  std::fprintf(stderr, "ravnik: the rig, keyer and cluster links cannot be loaded: %s\n", error.c_str());
  return inert();
}

}  // namespace

const Links* loadLinks(const QString& file, std::string& error) {
  // Leaving the function does not unload the module: a QLibrary going out of scope keeps it in
  // memory, so the returned table stays valid.
  QLibrary library(file);
  // Every symbol now: a module that does not fit fails here, never later
  // in the middle of a contact.
  library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!library.load()) {
    error = library.errorString().toStdString();
    return nullptr;
  }
  auto entry = reinterpret_cast<const Links* (*)()>(library.resolve("ravnik_links"));
  const Links* found = entry ? entry() : nullptr;
  // The version is compared before any factory is called, because both sides must agree on the
  // layout of the table and the link classes.
  if (!found || std::string_view(found->version) != RAVNIK_VERSION) {
    error = file.toStdString() + " is not the links module of Ravnik " RAVNIK_VERSION;
    library.unload();
    return nullptr;
  }
  return found;
}

// Keeps only the address: the table must outlive every later call of links().
void useLinks(const Links& linked) { linkedIn = &linked; }

const Links& links() {
  if (linkedIn) return *linkedIn;
  // Loaded once. A failure is kept as well, so a module installed later is found only after a
  // restart.
  static const Links& table = loaded();
  return table;
}

}  // namespace radio
