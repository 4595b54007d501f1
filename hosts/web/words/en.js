// Everything the page and its lab say in English, in one table; ja.js holds the same names in
// Japanese. `code` marks, between backquotes, what the reader types.
import { fixed } from "../lab/figures.js";

export const en = {
    subtitle: "Brownian motion simulator",
    keys: "Keys",
    fullScreen: "Full screen",
    wholePixels: "Whole pixels only",
    startAgain: "Start again",
    newVersion: "A new version of Zepha is here.",
    reloadNewVersion: "Reload",
    install: "Install",
    installTip: "Install Zepha on this device as an app of its own, which starts offline too",
    goOn: "Go on",
    screen: "The Zepha screen: type here, or use the on-screen keys",
    keysGroup: "On-screen keys",
    live: "The text on the Zepha screen",
    title: "Zepha: Brownian motion simulator",
    otherLanguage: "ja",
    otherLanguageName: "日本語",
    loading: "Loading Zepha…",
    loadingBytes: (done, total) =>
        total > 0
            ? `Loading Zepha… ${Math.round(done / 1024)} of ${Math.round(total / 1024)} kB`
            : `Loading Zepha… ${Math.round(done / 1024)} kB`,
    fromFileSystem:
        "Zepha cannot start from a file opened on this computer: the page needs a web server. " +
        "In Zepha's source folder, run `make serve` and open http://127.0.0.1:8000/ instead.",
    noWebAssembly:
        "This browser cannot run Zepha: it lacks WebAssembly, or WebAssembly is switched off. " +
        "Open the page in a current Chrome, Edge, Firefox or Safari, or ask whoever looks after " +
        "this device to allow WebAssembly.",
    missingFile: (name, status) =>
        `Zepha could not load its file ${name}` +
        (status ? ` (the server answered ${status}).` : ".") +
        ` Whoever put the page on this server should copy ${name} beside index.html; ` +
        "then reload the page.",
    unreachable: (name) =>
        `Zepha could not load its file ${name}: the connection to the server failed. ` +
        "Check the network and reload the page.",
    damaged: (name) =>
        `Zepha's file ${name} arrived damaged, and this browser cannot run it. ` +
        "Reload the page; if that does not help, whoever put the page on this server should " +
        "build it again (`make web`) and copy all of it.",
    mismatched: (name) =>
        `Zepha's file ${name} does not belong with the rest of the page (an older or newer ` +
        "copy). Whoever put the page on this server should copy all of its files again.",
    stopped: "Zepha stopped because of an error in the page. Reload the page to start again.",
    ended: "Zepha has ended.",
    endedBadly: "Zepha stopped.",
    badAddressValue: (option, value, expected) =>
        `The address gives ${option}=${value}, which Zepha cannot use: it needs ${expected}. ` +
        `Change or remove ${option} in the address.`,
    answersRefused: (reason) =>
        `The answers in the address (inputs=) were not typed: ${reason}. ` +
        "Type the form's answers yourself, or mend inputs in the address.",
    // Why the address's answers were not typed (protocol.js's kAnswersRefusals), of the facts
    // the page's program gives: the answer's place (1-based), the answers read, the mode and the most
    // characters of an answer.
    answersRefusals: {
        controlCharacter: () => "the answers hold a control character",
        tooLong: (r) => `answer ${r.answer} has more than ${r.most} characters`,
        notANumber: (r) => `answer ${r.answer} is not a number`,
        badMode: () => "answer 7, the mode, is 1 or 2",
        wrongCount: (r) =>
            r.mode === 0
                ? `the form takes 8 answers in mode 1 and 7 in mode 2, not ${r.count}`
                : `mode ${r.mode} takes ${r.mode === 1 ? 8 : 7} answers, not ` +
                  (r.count > 8 ? "more than 8" : String(r.count)),
    },
    badAddress: (reason) => `This address cannot start Zepha: ${reason}.`,
    seedDrawn: (seed) => `Seed ${seed}, drawn at random for this page. `,
    seedFromAddress: (seed) => `Seed ${seed}, from the address.`,
    seedForStudent: (seed, base, k) =>
        `Seed ${seed}: the address's seed ${base} plus ${k}, for student ${k}; ` +
        `the lab with seed ${base} draws this run as run ${k}.`,
    badStudent:
        "The address's student= was not used: it needs a whole number, and seed= in the address.",
    sameRunAgain: "This run again",
    controlsGroup: "Machine controls",
    pause: "Pause",
    resume: "Resume",
    pauseTip: (keys) => `Pause or resume the run (${keys.pauseResume})`,
    step: "Step",
    stepTip: (keys) => `While paused: one collision, then still again (${keys.step})`,
    slower: "Slower",
    slowerTip: (keys) => `Half the pace (${keys.slower})`,
    faster: "Faster",
    fasterTip: (keys) => `Twice the pace (${keys.faster})`,
    theory: "Theory",
    theoryTip: (keys) =>
        `Show or hide the expectation sqrt(E[R²]) for the run's values over the R page (${keys.theory})`,
    pace: (pace) => (pace === 0 ? "max/s" : `${pace}/s`),
    screenshot: "Screenshot",
    screenshotTip: (keys, width, height) =>
        `Save the picture as shown, ${width} x ${height}, as PNG (${keys.screenshot})`,
    record: "Record",
    recordTip: "Save the numbers of the runs so far as CSV, one row per collision",
    // The sound button's name for assistive technology.
    sound: "Sound",
    soundOn: "Sound on",
    soundOff: "Sound off",
    soundTip: "Turn the bell on or off",
    restart: "Restart",
    restartTip: "Start Zepha afresh, with a new seed",
    share: "Share",
    shareTip: (keys) =>
        `The link of the run on the screen, to copy or to read as a QR code (${keys.share})`,
    shareTitle: "The link of this run",
    shareLink: "The link",
    shareCopy: "Copy the link",
    shareCopied: "The link is copied.",
    shareSelected: "The link is selected: copy it with Ctrl+C.",
    shareCode: "The link as a QR code",
    shareTooLong: "The link is too long for a QR code.",
    saved: (name) => `Saved ${name}.`,
    screenshotFailed: "The screenshot could not be made.",
    recordFailed: "The record could not be made: the browser ran short of memory.",
    recordCut: (name) =>
        `Saved ${name}, which ends early: the page keeps at most the first million collisions ` +
        "of a start, fewer when the browser is short of memory.",
    // What the machine controls did, on the status line for screen readers.
    announcePaused: "Paused.",
    announceResumed: "Running again.",
    announceStepped: "One collision on, then still again.",
    announcePace: (pace) => (pace === 0 ? "As fast as possible." : `${pace} collisions a second.`),
    announceTheoryShown: "Theory shown.",
    announceTheoryHidden: "Theory hidden.",
    wholePixelsTip:
        "Show the picture only at a whole number of screen pixels per pixel: every pixel " +
        "stays an exact square, but the picture may be smaller than the room it has",
    manyRuns: "Many runs",
    manyRunsTip:
        "Go to the lab below the picture: the same model run many times, against its theory",
    helpButton: "Help",
    helpTip: (keys) =>
        `The keys, the mouse and touch, the options and the languages (${keys.help})`,
    helpTitle: "Help: keys, mouse and options",
    helpClose: "Close",
    // The help dialog, as markup: `keys` names the page's keys (protocol.js), `columns` is the
    // record's columns, each given by recordColumn below.
    helpDialog: (keys, columns) => `
        <h3>The program's keys</h3>
        <ul>
          <li>The form: type each value and press <kbd>Enter</kbd>; <kbd>Backspace</kbd> corrects.</li>
          <li>The confirmation bar: <kbd>Enter</kbd> or <kbd>Y</kbd> starts the run, <kbd>N</kbd>
            asks again, <kbd>X</kbd> ends (then <kbd>Y</kbd> ends, <kbd>N</kbd> goes back to the form).</li>
          <li>During a run: <kbd>Space</kbd> shows the other page (the track or the R plot),
            <kbd>D</kbd> shows the values until the next key.</li>
          <li>When the run is over: any key opens the closing menu; there <kbd>G</kbd> or
            <kbd>Enter</kbd> shows the plot page, <kbd>R</kbd> the R page, <kbd>X</kbd> ends.</li>
        </ul>
        <h3>Mouse and touch</h3>
        <ul>
          <li>Click or tap the buttons drawn on the picture instead of their keys.</li>
          <li>Holding the mouse button, or a finger, on the picture pauses the run.</li>
          <li>On a phone or tablet the on-screen keys under the picture send the keys; the
            <kbd>Keys</kbd> button shows or hides them.</li>
        </ul>
        <h3>The page's own keys</h3>
        <p>The program never sees these.</p>
        <ul>
          <li><kbd>${keys.pauseResume}</kbd> pause or resume; <kbd>${keys.step}</kbd> one collision
            while paused; <kbd>${keys.slower}</kbd> and <kbd>${keys.faster}</kbd> half and twice the pace.</li>
          <li><kbd>${keys.theory}</kbd> or Theory shows or hides the expectation of R, sqrt(E[R²]) for the
            run's own values, over the R page.</li>
          <li><kbd>${keys.screenshot}</kbd> saves the picture; <kbd>${keys.fullScreen}</kbd> full
            screen; <kbd>${keys.help}</kbd> this help, which <kbd>Esc</kbd> or <kbd>${keys.help}</kbd> closes.</li>
          <li><kbd>Tab</kbd> leaves the picture for the page's buttons.</li>
        </ul>
        <h3>Options and languages</h3>
        <ul>
          <li><code>?seed=N</code> in the address repeats a run (0 to 65535); <code>?speed=N</code>
            sets the collisions a second (0: as fast as possible); <code>?theory=1</code> starts with
            the expectation of R shown over the R page.</li>
          <li><code>?lang=ja</code> or <code>?lang=en</code> chooses the language of the program
            and the page; the language link in the bar switches and starts afresh.</li>
          <li>Lessons: <code>?inputs=1,10,5,1,90,0,1,50</code> types the form's answers (eight, or
            seven in mode 2) and stops at the confirmation bar; <code>&amp;go=1</code> presses OK too;
            <code>&amp;student=K</code> runs the seed plus K. <kbd>${keys.share}</kbd> or Share shows
            the link of the run on the screen, with a QR code. Ready links:
            <code>?seed=7&amp;inputs=1,10,5,1,90,0,1,500</code>,
            <code>?seed=7&amp;inputs=1,100,10,0,0,0,1,3000&amp;go=1&amp;speed=240</code>,
            <code>?seed=2024&amp;inputs=1,10,5,0,0,0.05,2&amp;student=1</code>.</li>
          <li>The lab: <code>?lab=0.1,100,10,0,0,0,1000,1000,7,program</code> opens "Many runs"
            with mt, mb, ut, vb, ai, ax, the runs, the collisions per run, the seed (empty: the
            clock) and the draws (<code>program</code> or <code>independent</code>), for Run to
            run; the panel's Share gives the link of its values.</li>
          <li>The program on a computer takes the same as <code>--seed</code>, <code>--speed</code>
            and <code>--lang</code>, and F1 shows its help in the window.</li>
        </ul>
        <h3>The record's columns</h3>
        <p>Record saves one row per collision, under these column names:</p>
        <dl>${columns.map((name) => `<dt><code>${name}</code></dt><dd>${en.recordColumn[name]}</dd>`).join("")}</dl>
    `,
    // What each column of the record holds (protocol.js names them, in order).
    recordColumn: {
        collision: "the collision's number, 1 for the first of a run",
        an: "the direction the light molecule comes from, in radians (0 to 2π, from the X axis), drawn at random",
        ac: "the angle the collision turns the two molecules' relative velocity by, in radians, drawn at random",
        x: "the Brownian molecule's X position after the collision (it starts at 0)",
        y: "its Y position",
        vx: "its velocity along X",
        vy: "its velocity along Y",
        r: "its distance R from where it started",
    },
    // The help under the picture, as markup: what the program does, its form and its keys, the
    // address's options and the link to the source (a[data-source], which the page points at
    // the source it is served with). `keys` names the page's own keys (protocol.js).
    help: (keys) => `
        <p id="description">Zepha shows Brownian motion. One Brownian particle is struck, one collision at
          a time, by small molecules of the surrounding gas. They arrive from random directions at a fixed
          speed. You type the run’s values on a form and confirm them. Then you watch the particle’s track
          (or its two velocity traces) grow. A second page plots R, its distance from the start, against the
          number of collisions.</p>
        <h2>The eight questions of the form</h2>
        <p>Type a number and press <kbd>Enter</kbd> after each. Decimals (<kbd>.</kbd>), a minus sign and
          an exponent (<kbd>e</kbd>, as in 1e3) are allowed; <kbd>Backspace</kbd> corrects.</p>
        <ol>
          <li><q>Mass of a small molecule?</q> The mass mt of one small molecule.</li>
          <li><q>Mass of the Brownian particle?</q> Its mass mb.</li>
          <li><q>Speed of the small molecules?</q> The speed ut every small molecule arrives with.</li>
          <li><q>Initial speed of the Brownian particle?</q> Its speed vb at the start.</li>
          <li><q>Initial direction (degrees from X axis)?</q> Its direction ai at the start, in degrees.
            The screen’s Y axis points down, so the angle turns clockwise on the screen: 30 degrees
            moves the particle below the X axis.</li>
          <li><q>X velocity added per collision?</q> The amount ax added to the particle’s X velocity at
            every collision, whatever the masses (0 for none).</li>
          <li><q>Mode (1: real-time movement, 2: X/Y split)?</q> 1 draws the track as it grows; 2 draws
            the X and Y velocities against the collisions, one above the other.</li>
          <li><q>Number of collisions?</q> Asked in real-time movement only; the X/Y split always runs
            550.</li>
        </ol>
        <h2>Keys</h2>
        <ul>
          <li>After the form: <kbd>Enter</kbd> or <kbd>Y</kbd> starts the run, <kbd>N</kbd> asks the
            questions again, <kbd>X</kbd> ends (then <kbd>Y</kbd> and <kbd>Enter</kbd> end,
            <kbd>N</kbd> and <kbd>Enter</kbd> go back to the form).</li>
          <li>During a run: <kbd>Space</kbd> shows the other page (the track or the R plot), <kbd>D</kbd>
            shows the values until the next key; holding the mouse button or a finger on the picture pauses.</li>
          <li>When the run is over: any key (<kbd>Go on</kbd> on the screen) opens the closing menu, where
            <kbd>G</kbd> shows the graph page, <kbd>R</kbd> the R plot and <kbd>X</kbd> ends.</li>
          <li>The buttons on the picture can be clicked or tapped instead of their keys.
            <kbd>Tab</kbd> leaves the picture for the page’s own buttons; <kbd>${keys.fullScreen}</kbd> shows the
            picture alone, full screen.</li>
          <li>On a phone or tablet, the on-screen keys appear under the picture; elsewhere the
            <kbd>Keys</kbd> button shows them.</li>
        </ul>
        <p><code>?seed=N</code> in the address repeats a run, <code>?speed=N</code> sets the collisions a
          second (0: as fast as possible). <a data-source>Source</a></p>
    `,
    // The "Many runs" panel.
    lab: {
        heading: "Many runs",
        intro:
            "The program's own collision model run many times over, run k being exactly the " +
            "program's run with seed S + k, against the model's exact expectation.",
        fields: {
            mt: "Mass of a small molecule (mt)",
            mb: "Mass of the Brownian particle (mb)",
            ut: "Speed of the small molecules (ut)",
            vb: "Initial speed (vb)",
            angle: "Initial direction, degrees (ai)",
            push: "X velocity added per collision (ax)",
            runs: "Runs",
            collisions: "Collisions per run",
            seed: "Seed of run 0 (empty: the clock)",
            draws: "Draws",
            "chosen-run": "Run drawn over the mean",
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
        // Why the lab refused the runs (protocol.js's kLabRefusals), each of the facts the lab
        // gives: the field's label, the value, and the numbers of the limit.
        refusals: {
            notAReal: (r) =>
                `${r.field}: “${r.value}” is not a number (write it as 0.5, 12 or 1e-3)`,
            notAWholeNumber: (r) =>
                `${r.field}: “${r.value}” is not a whole number from ${r.minimum} to ${r.maximum}`,
            tooManyProgramRuns: (r) =>
                `${r.field}: more than ${r.maximum} would repeat the program's runs, as it has ` +
                `${r.maximum} seeds; choose independent draws for more`,
            noMass: "the masses mt and mb must each be 0 or more, and not both 0",
            massesTooLarge: "the masses mt and mb are too large: their sum is beyond any number",
            tooMuchMemory: (r) =>
                `${r.field}: so many need about ${r.megabytes} MB, more than the ` +
                `${r.limitMegabytes} MB allowed; choose fewer`,
            tooLong: (r) =>
                `these runs would take about ${fixed(r.seconds / 3600, 2)} hours on ${r.cores} ` +
                "core, beyond the limit of one hour; choose fewer runs or collisions per run",
            pageMemory: (r) => `${r.field}: this page has not enough memory for so many`,
            other: (r) => r.reason,
        },
        // Why the runs stopped when the lab's worker failed, as the lab's own reasons are given.
        workerFailed: "the lab's worker failed",
        started: (runs, collisions, seconds) =>
            runs +
            " runs of " +
            collisions +
            " collisions (about " +
            fixed(seconds, 2) +
            " s on one core)…",
        progress: (done, runs) =>
            done + " of " + runs + " runs (" + Math.floor((100 * done) / runs) + "%)",
        finished: (runs, seconds) => runs + " runs done in " + fixed(seconds, 3) + " s.",
        stopped: (done, runs) => "Stopped after " + done + " of " + runs + " runs.",
        noCsv: "The table does not fit in this page's memory.",
        filled: "Parameters from the last run typed into the program.",
        fromLink: "The values are the link's: press Run to run them.",
        badLink:
            "The address's lab= was not used: it needs ten values, comma-separated: mt, mb, " +
            "ut, vb, ai, ax, the runs, the collisions per run, the seed (or nothing) and the " +
            "draws (program or independent), and may have an eleventh, the chosen run (or " +
            "none). The lab below keeps its own values.",
        share: "Share these runs",
        shareTip: "The link of these values, to copy or to read as a QR code",
        shareTitle: "The link of these runs",
        // The explanation under the plot; {name} stands for a figure of the runs (figures.js).
        explanation: {
            band:
                "The red curve is the mean of R² over the {runs} runs after each collision; the grey band " +
                "is that mean ± 2 standard errors (the spread of R² among the runs divided by √{runs}" +
                "), where the exact expectation should lie about 19 times in 20. Here it lies inside at " +
                "{inside} of {collisions} collision counts. The dashed navy line is that expectation, " +
                "worked out from the collision rule alone (docs/theory.md).",
            spread:
                " The light cyan band holds the middle 90 % of the runs: at each collision count 5 % " +
                "of the runs' R² lie below it and 5 % above, so it shows how far one run strays from " +
                "the mean.",
            chosenRun:
                " The green curve is one of those runs, run {chosenRun}, its own R² after each " +
                "collision: it wanders much more than the mean, and mostly within the light band.",
            relaxation:
                "Each collision keeps a share 1 − z = {relaxation} of the mean velocity " +
                "(z = mt/(mb + mt) = {z}). ",
            fromRest:
                "The Brownian particle starts at rest, so at first its velocity itself wanders, " +
                "gathering speed from the collisions, and R² grows like n³ until about " +
                "1/z ≈ {persistence} collisions. After that its steps forget one another and R² " +
                "grows along a straight line, as diffusion does.",
            straight:
                "The Brownian particle starts at speed vb = {vb}, and for the first " +
                "1/z ≈ {persistence} collisions that initial velocity carries it nearly straight: " +
                "R² grows like n². After that its steps forget one another and R² grows along a " +
                "straight line, as diffusion does.",
            slowStart:
                "The Brownian particle starts at vb = {vb}, slower than the equilibrium speed " +
                "√(mt/mb) ut = {equilibriumSpeed}. For about the first {wanderFrom} collisions " +
                "that initial velocity carries it and R² grows like n²; then the velocity itself " +
                "wanders and R² grows like n³, until about 1/z ≈ {persistence} collisions. After " +
                "that its steps forget one another and R² grows along a straight line, as " +
                "diffusion does.",
            quick:
                "Within a few times 1/z ≈ {persistence} collisions the velocity forgets its start, " +
                "and from then on R² grows along a straight line, as diffusion does.",
            pushAside: " (This is the motion without ax; the drift ax gives follows.)",
            push:
                "Adding ax = {push} to vx at every collision, the mean velocity settles at the " +
                "drift ax/z = {driftX} within about 1/z collisions; from then on the drift's " +
                "share of R² grows like n² and the diffusion's only like n, ",
            driftAtOnce: "and here the drift outweighs the diffusion from the first collisions on.",
            driftLater:
                "so the curve bends upwards again once the drift overtakes, after about {bend} collisions",
            beyondRun: ", beyond this run's {collisions}.",
            withinRun: ".",
            speed:
                "After {collisions} collisions the mean of R² is {r2} ± {r2se}" +
                " against {r2theory} ({deviation} standard errors off); the mean " +
                "squared speed is {v2} ± {v2se} against {v2theory}",
            equipartition: ", tending to (mt/mb) ut² = {stationaryV2} (equipartition)",
            speedEnd: ".",
        },
    },
};
