// Playback latencies and the window's own work while a file plays.
//
//   StopKeyToIdle      the stop key until the window is idle again, with the installed player
//   KeyToCommand       a key press until its command line reaches a fake player
//   IdlePlaybackCpu    the process's CPU time while a fake player plays and nothing happens
//
// Each prints the median of its samples (median_ms / median_us) besides the mean.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "medians.h"
#include "support/FakePlayer.h"
#include "support/HeadlessApp.h"
#include "support/ProcessCheck.h"
#include "support/Scoped.h"

namespace {

using bench::Clock;
using bench::median;
using testsupport::AppDir;
using testsupport::FakePlayerLog;
using testsupport::HeadlessApp;
using testsupport::ScopedEnv;

const char kPlayer[] = "/usr/bin/mplayer";

// Fifty grey 720x576 frames at 25 per second.
std::string clip() {
    std::string frame = "FRAME\n";
    frame.append(720 * 576 * 3 / 2, '\x80');
    std::string out = "YUV4MPEG2 W720 H576 F25:1 Ip A1:1 C420jpeg\n";
    for (int i = 0; i < 50; ++i) out += frame;
    return out;
}

void StopKeyToIdle(benchmark::State& state) {
    if (access(kPlayer, X_OK) != 0) {
        state.SkipWithError("the player is not installed");
        return;
    }
    AppDir dir;
    ScopedEnv home("HOME", dir.scratch());
    mkdir((dir.path() + ".mplayer").c_str(), 0755);
    dir.write(".mplayer/config", "vo=null\nao=null\n");
    dir.linkPlayer(kPlayer);
    std::string file = dir.write("clip.y4m", clip());
    dir.writeSettings("[FILESELECT]\nLASTDIR = " + dir.scratch() + "\n");
    HeadlessApp app(dir.program());
    app.backend().setRecording(false);
    std::vector<double> samples;
    for (auto _ : state) {
        {
            // The probe's trace line would run into the table.
            testsupport::CapturedOutput trace(1, dir.scratch() + "/trace");
            app.window().playFile(QString::fromLocal8Bit(file.c_str()));
        }
        // Under way: the player reads the clip.
        app.serveUntil([] { return !testsupport::descendantsNamed("mplayer").empty(); }, 20000);
        app.serveFor(300);
        auto start = Clock::now();
        app.key(Qt::Key_F2);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["median_ms"] = median(samples);
}
BENCHMARK(StopKeyToIdle)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A window playing a file on the fake player, which echoes each line it reads to a FIFO.
struct FakePlayback {
    FakePlayback() {
        fifo = log.path() + "/echo";
        mkfifo(fifo.c_str(), 0600);
        echo = std::make_unique<ScopedEnv>("FAKE_PLAYER_ECHO", fifo);
        dir.installFakePlayer(testsupport::AtEndOfInput::Waits);
        dir.writeSettings("[FILESELECT]\nLASTDIR = " + dir.scratch() + "\n");
        app = std::make_unique<HeadlessApp>(dir.program());
        app->backend().setRecording(false);
        reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        {
            testsupport::CapturedOutput trace(1, log.path() + "/trace");
            app->window().playFile(QString::fromLocal8Bit((dir.scratch() + "/a.mp3").c_str()));
        }
        app->serveUntil([&] { return log.read("runs").find("play") != std::string::npos; }, 10000);
        fcntl(reader, F_SETFL, 0);
    }
    ~FakePlayback() {
        app->key(Qt::Key_F2);
        app.reset();
        close(reader);
    }
    // Reads one line from the FIFO, waiting for it.
    void readLine() {
        char c = 0;
        while (read(reader, &c, 1) == 1 && c != '\n') {
        }
    }

    FakePlayerLog log;
    AppDir dir;
    std::string fifo;
    std::unique_ptr<ScopedEnv> echo;
    std::unique_ptr<HeadlessApp> app;
    int reader = -1;
};

void KeyToCommand(benchmark::State& state) {
    FakePlayback playback;
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = Clock::now();
        playback.app->key(Qt::Key_F1);
        playback.readLine();
        double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        samples.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    state.counters["median_us"] = median(samples);
}
BENCHMARK(KeyToCommand)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

double cpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void IdlePlaybackCpu(benchmark::State& state) {
    FakePlayback playback;
    const int idleMs = 3000;
    std::vector<double> samples;
    for (auto _ : state) {
        double before = cpuSeconds();
        playback.app->serveFor(idleMs);
        double cpuMs = (cpuSeconds() - before) * 1000;
        samples.push_back(cpuMs);
        state.SetIterationTime(idleMs / 1000.0);
    }
    // CPU milliseconds the process spent in each idle stretch of three seconds.
    state.counters["median_cpu_ms_per_3s"] = median(samples);
}
BENCHMARK(IdlePlaybackCpu)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
