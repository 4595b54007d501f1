// The page's "Many runs" panel: `zepha ensemble` beside the program. It takes the run
// parameters (from the last run typed into the program when there was one), starts the runs in
// a Web Worker (zepha_lab.js) and shows what the worker reports: the plot of the mean of R
// squared as `zepha ensemble --plot` draws it, the mean squared speed beside its theory, a few
// sample tracks, and what the figures say. CSV and PNG download the table and the plot.
window.zephaLab = (function () {
    const section = document.getElementById("lab");
    if (section === null) {
        return null;
    }
    const kWidth = 640;
    const kHeight = 400;
    // The plot's colours, those of the program's palette (levels times 17).
    const kNavy = "rgb(0, 0, 170)";
    const kRed = "rgb(170, 0, 0)";
    const kLightGrey = "rgb(187, 187, 187)";
    const kTrackColours = ["rgb(170, 0, 0)", "rgb(0, 0, 170)", "rgb(0, 170, 0)", "rgb(170, 0, 170)"];

    // The page's language, as the page chose it (index.html).
    const language = window.zephaLanguage === "ja" ? "ja" : "en";

    const fixed = (value, digits) => (Number.isFinite(value) ? Number(value.toPrecision(digits)).toString() : "-");
    const kTexts = {
        en: {
            heading: "Many runs",
            intro:
                "The program's own collision model run many times over, run k being exactly the " +
                "program's run with seed S + k, against the model's exact expectation.",
            fields: {
                mt: "Mass of a trace molecule",
                mb: "Mass of the Brownian molecule",
                ut: "Speed of the trace molecules",
                vb: "Initial speed",
                angle: "Initial direction (degrees)",
                push: "Push added to vx",
                runs: "Runs",
                collisions: "Collisions per run",
                seed: "Seed of run 0 (empty: the clock)",
                draws: "Draws",
            },
            drawsProgram: "the program's seeds",
            drawsIndependent: "independent",
            run: "Run",
            stop: "Stop",
            csv: "CSV",
            png: "PNG",
            plot: "Mean of R squared against the collision count, with its band and theory",
            speed: "Mean squared speed against the collision count, with its theory",
            tracks: "Sample tracks",
            speedTitle: "<v²>",
            tracksTitle: (count) => count + " sample tracks",
            idle: "Ready.",
            loading: "Loading the lab…",
            refused: (reason) => "Refused: " + reason + ".",
            started: (runs, collisions, seconds) =>
                runs + " runs of " + collisions + " collisions (about " + fixed(seconds, 2) + " s on one core)…",
            progress: (done, runs) => done + " of " + runs + " runs (" + Math.floor((100 * done) / runs) + "%)",
            finished: (runs, seconds) => runs + " runs done in " + fixed(seconds, 3) + " s.",
            stopped: (done, runs) => "Stopped after " + done + " of " + runs + " runs.",
            noCsv: "The table does not fit in this page's memory.",
            filled: "Parameters from the last run typed into the program.",
            explain(f, p) {
                const lines = [];
                lines.push(
                    "The red curve is the mean of R² over the " + f.runs + " runs after each collision; the grey band " +
                        "is that mean ± 2 standard errors (the spread of R² among the runs divided by √" + f.runs +
                        "), where the exact expectation should lie about 19 times in 20. Here it lies inside at " +
                        f.inside + " of " + f.collisions + " collision counts. The dashed navy line is that expectation, " +
                        "worked out from the collision rule alone (docs/theory.md)."
                );
                if (f.z > 0 && f.z < 1) {
                    lines.push(
                        "Each collision keeps a share 1 − z = " + fixed(f.relaxation, 4) + " of the mean velocity " +
                            "(z = mt/(mb + mt) = " + fixed(f.z, 4) + "): for the first 1/z ≈ " + fixed(1 / f.z, 3) +
                            " collisions the molecule still moves nearly straight and R² grows like n²; after that its " +
                            "steps forget one another and R² grows along a straight line, as diffusion does."
                    );
                }
                if (p.push !== 0 && f.z > 0 && f.z < 1) {
                    const spread = (p.mb > 0 ? (p.mt / p.mb) * p.ut * p.ut : 0) + (p.push * p.push) / (2 * f.z * (1 - f.z));
                    const bend = (spread * (2 - f.z) * f.z) / (p.push * p.push);
                    let push =
                        "The push adds " + p.push + " to vx at every collision, and the mean velocity settles at the " +
                        "drift ax/z = " + fixed(f.driftX, 4) + " within about 1/z collisions; from then on the drift's " +
                        "share of R² grows like n² and the diffusion's only like n, ";
                    if (bend * f.z <= 1) {
                        push += "and here the drift outweighs the diffusion from the first collisions on.";
                    } else {
                        push +=
                            "so the curve bends upwards again once the drift overtakes, after about " + fixed(bend, 3) +
                            " collisions" + (bend > f.collisions ? ", beyond this run's " + f.collisions + "." : ".");
                    }
                    lines.push(push);
                }
                const deviation = f.r2se > 0 ? (f.r2 - f.r2theory) / f.r2se : 0;
                let speed =
                    "After " + f.collisions + " collisions the mean of R² is " + fixed(f.r2, 6) + " ± " + fixed(f.r2se, 3) +
                    " against " + fixed(f.r2theory, 6) + " (" + fixed(deviation, 2) + " standard errors off); the mean " +
                    "squared speed is " + fixed(f.v2, 6) + " ± " + fixed(f.v2se, 3) + " against " + fixed(f.v2theory, 6);
                if (p.push === 0 && f.stationaryV2 !== null) {
                    speed += ", tending to (mt/mb) ut² = " + fixed(f.stationaryV2, 6) + " (equipartition)";
                }
                lines.push(speed + ".");
                return lines;
            },
        },
        ja: {
            heading: "多数回の実行",
            intro:
                "プログラムと同じ衝突モデルを何回も実行します。k 番目の実行はシード S + k の" +
                "プログラムの実行とまったく同じで、モデルの厳密な期待値と比べます。",
            fields: {
                mt: "微小分子の質量",
                mb: "ブラウン分子の質量",
                ut: "微小分子の速さ",
                vb: "初速度",
                angle: "初速度の向き（度）",
                push: "vx に加える押し",
                runs: "実行回数",
                collisions: "1 回の衝突回数",
                seed: "実行 0 のシード（空欄: 時計）",
                draws: "乱数",
            },
            drawsProgram: "プログラムのシード",
            drawsIndependent: "独立",
            run: "実行",
            stop: "停止",
            csv: "CSV",
            png: "PNG",
            plot: "衝突回数に対する R² の平均、誤差の帯と理論値",
            speed: "衝突回数に対する速さの二乗の平均と理論値",
            tracks: "軌跡の例",
            speedTitle: "<v²>",
            tracksTitle: (count) => "軌跡の例 " + count + " 本",
            idle: "準備ができました。",
            loading: "読み込み中…",
            refused: (reason) => "実行できません: " + reason,
            started: (runs, collisions, seconds) =>
                "衝突 " + collisions + " 回の実行を " + runs + " 回（1 コアで約 " + fixed(seconds, 2) + " 秒）…",
            progress: (done, runs) => runs + " 回中 " + done + " 回（" + Math.floor((100 * done) / runs) + "%）",
            finished: (runs, seconds) => runs + " 回の実行が " + fixed(seconds, 3) + " 秒で終わりました。",
            stopped: (done, runs) => runs + " 回中 " + done + " 回で停止しました。",
            noCsv: "表がこのページのメモリに収まりません。",
            filled: "プログラムに最後に入力した値です。",
            explain(f, p) {
                const lines = [];
                lines.push(
                    "赤い線は " + f.runs + " 回の実行の各衝突後の R² の平均、灰色の帯はその平均 ± 標準誤差の 2 倍" +
                        "（実行間の R² のばらつきを √" + f.runs + " で割ったもの）で、厳密な期待値はおよそ 20 回に 19 回" +
                        "この帯に入るはずです。今回は " + f.collisions + " 個の衝突回数のうち " + f.inside +
                        " 個で入りました。紺の破線がその期待値で、衝突の規則だけから求めたものです（docs/theory.md）。"
                );
                if (f.z > 0 && f.z < 1) {
                    lines.push(
                        "衝突のたびに平均速度の 1 − z = " + fixed(f.relaxation, 4) + " が残ります（z = mt/(mb + mt) = " +
                            fixed(f.z, 4) + "）。最初の 1/z ≈ " + fixed(1 / f.z, 3) + " 回ほどは分子がほぼまっすぐ進み " +
                            "R² は n² のように増え、その後は一歩一歩が互いを忘れて、R² は拡散と同じく直線的に増えます。"
                    );
                }
                if (p.push !== 0 && f.z > 0 && f.z < 1) {
                    const spread = (p.mb > 0 ? (p.mt / p.mb) * p.ut * p.ut : 0) + (p.push * p.push) / (2 * f.z * (1 - f.z));
                    const bend = (spread * (2 - f.z) * f.z) / (p.push * p.push);
                    let push =
                        "押しは衝突のたびに vx に " + p.push + " を加え、平均速度は約 1/z 回でドリフト ax/z = " +
                        fixed(f.driftX, 4) + " に落ち着きます。その後ドリフトの分の R² は n² のように、拡散の分は n " +
                        "のように増えます。";
                    if (bend * f.z <= 1) {
                        push += "今回は最初の衝突からドリフトが拡散を上回っています。";
                    } else {
                        push +=
                            "曲線は約 " + fixed(bend, 3) + " 回の衝突でドリフトが拡散を追い越すと、再び上に曲がります" +
                            (bend > f.collisions ? "（今回の " + f.collisions + " 回より先）。" : "。");
                    }
                    lines.push(push);
                }
                const deviation = f.r2se > 0 ? (f.r2 - f.r2theory) / f.r2se : 0;
                let speed =
                    f.collisions + " 回の衝突の後、R² の平均は " + fixed(f.r2, 6) + " ± " + fixed(f.r2se, 3) + "、理論値は " +
                    fixed(f.r2theory, 6) + "（標準誤差の " + fixed(deviation, 2) + " 倍のずれ）。速さの二乗の平均は " +
                    fixed(f.v2, 6) + " ± " + fixed(f.v2se, 3) + "、理論値は " + fixed(f.v2theory, 6);
                if (p.push === 0 && f.stationaryV2 !== null) {
                    speed += "で、(mt/mb) ut² = " + fixed(f.stationaryV2, 6) + " に近づきます（エネルギー等分配）";
                }
                lines.push(speed + "。");
                return lines;
            },
        },
    };
    const says = kTexts[language];

    // The panel's parts, made here so that the page's HTML holds only its place.
    const kFields = [
        ["mt", "0.1"],
        ["mb", "100"],
        ["ut", "10"],
        ["vb", "0"],
        ["angle", "0"],
        ["push", "0"],
        ["runs", "10000"],
        ["collisions", "1000"],
        ["seed", ""],
    ];
    function element(tag, attributes, ...children) {
        const made = document.createElement(tag);
        for (const [name, value] of Object.entries(attributes)) {
            made.setAttribute(name, value);
        }
        made.append(...children);
        return made;
    }
    // The panel's looks, kept with it so that the page's own style stays the page's.
    document.head.append(
        element(
            "style",
            {},
            "#lab { max-width: 960px; margin: 16px auto; padding: 0 8px; color: #ddd; }" +
                "#lab h2 { font-size: 18px; margin: 8px 0; }" +
                "#lab-form label { display: inline-block; margin: 2px 12px 2px 0; }" +
                "#lab-form input, #lab-form select, #lab button { font: inherit; }" +
                "#lab .lab-buttons button { margin-right: 8px; }" +
                "#lab-progress { vertical-align: middle; width: 160px; }" +
                "#lab .lab-figures { display: flex; flex-wrap: wrap; gap: 8px; align-items: flex-start; }" +
                "#lab .lab-side { display: flex; flex-direction: column; gap: 8px; }" +
                "#lab canvas { background: #fff; max-width: 100%; }" +
                "#lab-plot { image-rendering: pixelated; }"
        )
    );
    section.lang = language;
    section.setAttribute("aria-labelledby", "lab-heading");
    section.append(element("h2", { id: "lab-heading" }, says.heading), element("p", {}, says.intro));
    const form = element("form", { id: "lab-form" });
    const inputs = {};
    for (const [name, value] of kFields) {
        const input = element("input", {
            id: "lab-" + name,
            name: name,
            type: "text",
            inputmode: name === "runs" || name === "collisions" || name === "seed" ? "numeric" : "decimal",
            size: "8",
            autocomplete: "off",
            spellcheck: "false",
        });
        input.value = value;
        inputs[name] = input;
        form.append(element("label", { for: input.id }, says.fields[name], " ", input));
    }
    const draws = element(
        "select",
        { id: "lab-draws", name: "draws" },
        element("option", { value: "program" }, says.drawsProgram),
        element("option", { value: "independent" }, says.drawsIndependent)
    );
    form.append(element("label", { for: draws.id }, says.fields.draws, " ", draws));
    const runButton = element("button", { id: "lab-run", type: "submit" }, says.run);
    const stopButton = element("button", { id: "lab-stop", type: "button", disabled: "" }, says.stop);
    const csvButton = element("button", { id: "lab-csv", type: "button", disabled: "" }, says.csv);
    const pngButton = element("button", { id: "lab-png", type: "button", disabled: "" }, says.png);
    const progress = element("progress", { id: "lab-progress", max: "1", value: "0" });
    const status = element("p", { id: "lab-status", role: "status", "aria-live": "polite" }, says.loading);
    form.append(element("p", { class: "lab-buttons" }, runButton, stopButton, csvButton, pngButton, progress));
    section.append(form, status);

    const plot = element("canvas", { id: "lab-plot", width: String(kWidth), height: String(kHeight), role: "img", "aria-label": says.plot });
    const speed = element("canvas", { id: "lab-speed", width: "280", height: "200", role: "img", "aria-label": says.speed });
    const tracks = element("canvas", { id: "lab-tracks", width: "200", height: "200", role: "img", "aria-label": says.tracks });
    section.append(element("div", { class: "lab-figures" }, plot, element("div", { class: "lab-side" }, speed, tracks)));
    const explanation = element("div", { id: "lab-explanation" });
    section.append(explanation);

    // What the panel knows, for the reader and for the browser test.
    const state = {
        ready: false,
        running: false,
        done: false,
        runs: 0,
        runsDone: 0,
        reports: 0,
        refused: null,
        seconds: null,
        filledFromProgram: false,
    };

    // Keys typed into the panel are the panel's: the page would give them to the program.
    section.addEventListener("keydown", (event) => event.stopPropagation());

    // The last run typed into the program fills the parameters, unless they were edited since.
    let edited = false;
    form.addEventListener("input", () => {
        edited = true;
    });
    function fillFromProgram(run) {
        if (run === undefined || run === null || edited || state.running) {
            return;
        }
        for (const name of ["mt", "mb", "ut", "vb", "angle", "push", "collisions"]) {
            inputs[name].value = String(run[name]);
        }
        if (run.seed !== null && run.seed !== undefined) {
            inputs.seed.value = String(run.seed);
        }
        state.filledFromProgram = true;
        status.textContent = says.filled;
    }
    window.addEventListener("zepha-run", (event) => fillFromProgram(event.detail));
    if (window.Module !== undefined) {
        fillFromProgram(window.Module.zephaLastRun);
    }

    // The command line's arguments for the panel's values; an empty seed leaves it to the clock.
    function commandArguments() {
        const result = [];
        for (const [name] of kFields) {
            const value = inputs[name].value.trim();
            if (name !== "seed" || value !== "") {
                result.push("--" + name, value);
            }
        }
        result.push("--draws", draws.value);
        return result;
    }

    const plotContext = plot.getContext("2d", { alpha: false });
    const plotImage = plotContext.createImageData(kWidth, kHeight);
    let parameters = null;
    let collisions = 0;
    let startedAt = 0;
    let csvName = "zepha-ensemble.csv";

    function drawAxes(context, width, height, left, bottom) {
        context.fillStyle = "#fff";
        context.fillRect(0, 0, width, height);
        context.strokeStyle = kNavy;
        context.lineWidth = 1;
        context.beginPath();
        context.moveTo(left + 0.5, 8);
        context.lineTo(left + 0.5, bottom + 0.5);
        context.lineTo(width - 8, bottom + 0.5);
        context.stroke();
    }

    // The mean squared speed with its band of two standard errors and its theory, as the plot
    // draws R squared: n along, <v^2> up from 0.
    function drawSpeeds(points) {
        const context = speed.getContext("2d");
        const width = speed.width;
        const height = speed.height;
        const left = 40;
        const bottom = height - 20;
        drawAxes(context, width, height, left, bottom);
        if (points.length === 0 || collisions === 0) {
            return;
        }
        let top = 0;
        for (let i = 0; i < points.length; i += 4) {
            top = Math.max(top, points[i + 1] + 2 * points[i + 2], points[i + 3]);
        }
        top = top > 0 && Number.isFinite(top) ? top * 1.1 : 1;
        const x = (n) => left + ((width - 8 - left) * n) / collisions;
        const y = (v) => bottom - ((bottom - 8) * Math.min(Math.max(v, 0), top)) / top;
        context.fillStyle = kLightGrey;
        for (let i = 0; i < points.length; i += 4) {
            const low = y(points[i + 1] - 2 * points[i + 2]);
            const high = y(points[i + 1] + 2 * points[i + 2]);
            context.fillRect(x(points[i]) - 0.5, high, 1.5, Math.max(1, low - high));
        }
        const curve = (offset, colour, dash) => {
            context.strokeStyle = colour;
            context.setLineDash(dash);
            context.beginPath();
            for (let i = 0; i < points.length; i += 4) {
                context[i === 0 ? "moveTo" : "lineTo"](x(points[i]), y(points[i + offset]));
            }
            context.stroke();
            context.setLineDash([]);
        };
        curve(1, kRed, []);
        curve(3, kNavy, [4, 4]);
        context.fillStyle = "#000";
        context.font = "12px sans-serif";
        context.fillText(says.speedTitle, 4, 14);
        context.fillText(fixed(top, 3), 4, 28);
        context.fillText("0", left - 12, bottom + 4);
        context.fillText(String(collisions), width - 8 - 7 * String(collisions).length, height - 4);
    }

    // Each sample track from the start at the centre, all on one scale.
    function drawTracks(values, count, points) {
        const context = tracks.getContext("2d");
        const size = tracks.width;
        context.fillStyle = "#fff";
        context.fillRect(0, 0, size, size);
        let reach = 0;
        for (const value of values) {
            reach = Math.max(reach, Math.abs(value));
        }
        reach = reach > 0 && Number.isFinite(reach) ? reach * 1.05 : 1;
        const place = (value) => size / 2 + ((size / 2 - 4) * value) / reach;
        for (let k = 0; k < count; ++k) {
            context.strokeStyle = kTrackColours[k % kTrackColours.length];
            context.beginPath();
            for (let i = 0; i < points; ++i) {
                const index = 2 * (k * points + i);
                // y grows upwards, as on the program's track.
                context[i === 0 ? "moveTo" : "lineTo"](place(values[index]), size - place(values[index + 1]));
            }
            context.stroke();
        }
        context.fillStyle = "#000";
        context.font = "12px sans-serif";
        context.fillText(says.tracksTitle(count), 4, 14);
    }

    function explain(figures) {
        explanation.textContent = "";
        if (figures.runs === undefined) {
            return;
        }
        for (const line of says.explain(figures, parameters)) {
            explanation.append(element("p", {}, line));
        }
    }

    function setRunning(running) {
        state.running = running;
        runButton.disabled = running || !state.ready;
        stopButton.disabled = !running;
        for (const input of [...Object.values(inputs), draws]) {
            input.disabled = running;
        }
    }

    let worker = null;
    function startWorker() {
        worker = new Worker("zepha_lab.js");
        worker.onmessage = (event) => receive(event.data);
        worker.onerror = () => {
            status.textContent = says.refused("the lab's worker failed");
            setRunning(false);
        };
    }

    function receive(message) {
        switch (message.type) {
            case "ready":
                state.ready = true;
                runButton.disabled = state.running;
                if (!state.filledFromProgram) {
                    status.textContent = says.idle;
                }
                break;
            case "refused":
                state.refused = message.reason;
                status.textContent = says.refused(message.reason);
                setRunning(false);
                break;
            case "started":
                state.runs = message.runs;
                collisions = message.collisions;
                inputs.seed.value = String(message.seed);
                csvName = "zepha-ensemble-" + message.seed + ".csv";
                status.textContent = says.started(message.runs, message.collisions, message.estimatedSeconds);
                progress.max = message.runs;
                drawTracks(message.tracks, message.trackCount, message.trackPoints);
                break;
            case "progress":
                state.runsDone = message.runsDone;
                state.reports += 1;
                progress.value = message.runsDone;
                if (message.plot !== undefined) {
                    plotImage.data.set(new Uint8ClampedArray(message.plot));
                    plotContext.putImageData(plotImage, 0, 0);
                }
                drawSpeeds(message.speeds);
                explain(message.figures);
                if (message.done) {
                    state.done = true;
                    state.seconds = (performance.now() - startedAt) / 1000;
                    status.textContent = says.finished(message.runs, state.seconds);
                    setRunning(false);
                    csvButton.disabled = false;
                    pngButton.disabled = false;
                } else {
                    status.textContent = says.progress(message.runsDone, message.runs);
                }
                break;
            case "stopped":
                status.textContent = says.stopped(state.runsDone, state.runs);
                setRunning(false);
                break;
            case "csv":
                if (message.error) {
                    status.textContent = says.noCsv;
                } else {
                    download(new Blob([message.bytes], { type: "text/csv" }), csvName);
                }
                break;
        }
    }

    function download(blob, name) {
        const link = element("a", { href: URL.createObjectURL(blob), download: name });
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    form.addEventListener("submit", (event) => {
        event.preventDefault();
        if (!state.ready || state.running) {
            return;
        }
        const value = (name) => Number(inputs[name].value);
        parameters = { mt: value("mt"), mb: value("mb"), ut: value("ut"), push: value("push") };
        state.done = false;
        state.refused = null;
        state.runsDone = 0;
        state.reports = 0;
        state.seconds = null;
        csvButton.disabled = true;
        pngButton.disabled = true;
        progress.value = 0;
        setRunning(true);
        startedAt = performance.now();
        worker.postMessage({
            type: "run",
            arguments: commandArguments(),
            clockSeed: Math.floor(Date.now() / 1000) & 0xffff,
        });
    });
    stopButton.addEventListener("click", () => {
        if (state.running) {
            worker.postMessage({ type: "stop" });
        }
    });
    csvButton.addEventListener("click", () => worker.postMessage({ type: "csv" }));
    pngButton.addEventListener("click", () => {
        plot.toBlob((blob) => download(blob, csvName.replace(/\.csv$/, ".png")), "image/png");
    });

    setRunning(false);
    // The lab's own program is fetched once the page's program shows its first frame (or could
    // not start), so that on a slow link the two do not share it.
    let workerAsked = false;
    function startWorkerOnce() {
        if (!workerAsked) {
            workerAsked = true;
            startWorker();
        }
    }
    const programState = window.Module?.zephaPage?.state;
    if (window.zephaFailedToStart || (programState !== undefined && programState.presents > 0)) {
        startWorkerOnce();
    } else {
        window.addEventListener("zepha-first-frame", startWorkerOnce, { once: true });
        window.addEventListener("zepha-failed", startWorkerOnce, { once: true });
    }
    return { state: state, arguments: commandArguments };
})();
