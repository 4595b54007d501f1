// Everything the page and its lab say in Japanese, under the names of en.js.
import { fixed } from "../lab/figures.js";

export const ja = {
    subtitle: "ブラウン運動シミュレータ",
    keys: "キー",
    fullScreen: "全画面",
    wholePixels: "整数倍だけで拡大",
    startAgain: "もう一度始める",
    newVersion: "Zepha の新しい版があります。",
    reloadNewVersion: "読み込み直す",
    install: "インストール",
    installTip:
        "Zepha をこの端末にアプリとしてインストールします（ネットワークなしでも起動します）",
    goOn: "続ける",
    screen: "Zepha の画面: ここに入力するか、画面のキーを使います",
    keysGroup: "画面のキー",
    live: "Zepha の画面の文字",
    title: "Zepha: ブラウン運動シミュレータ",
    otherLanguage: "en",
    otherLanguageName: "English",
    loading: "Zepha を読み込んでいます…",
    loadingBytes: (done, total) =>
        total > 0
            ? `Zepha を読み込んでいます… ${Math.round(done / 1024)} / ${Math.round(total / 1024)} kB`
            : `Zepha を読み込んでいます… ${Math.round(done / 1024)} kB`,
    fromFileSystem:
        "このコンピュータで開いたファイルからは Zepha を始められません。このページには Web サーバが要ります。" +
        "Zepha のソースのフォルダで `make serve` を実行し、http://127.0.0.1:8000/ を開いてください。",
    noWebAssembly:
        "このブラウザでは Zepha を動かせません。WebAssembly がないか、切られています。" +
        "最新の Chrome、Edge、Firefox、Safari で開くか、この機器の管理者に WebAssembly を許してもらってください。",
    missingFile: (name, status) =>
        `Zepha のファイル ${name} を読み込めませんでした` +
        (status ? `（サーバの答えは ${status}）。` : "。") +
        `このページをサーバに置いた人が ${name} を index.html の隣にコピーしてから、ページを読み込み直してください。`,
    unreachable: (name) =>
        `Zepha のファイル ${name} を読み込めませんでした。サーバにつながりません。` +
        "ネットワークを確かめて、ページを読み込み直してください。",
    damaged: (name) =>
        `Zepha のファイル ${name} が壊れて届き、このブラウザでは動かせません。` +
        "ページを読み込み直してください。それでも駄目なら、このページをサーバに置いた人が作り直して（`make web`）すべてコピーしてください。",
    mismatched: (name) =>
        `Zepha のファイル ${name} がページのほかの部分と合いません（古いか新しいコピー）。` +
        "このページをサーバに置いた人が、すべてのファイルをコピーし直してください。",
    stopped: "ページのエラーで Zepha が止まりました。ページを読み込み直すと、もう一度始まります。",
    ended: "Zepha が終了しました。",
    endedBadly: "Zepha が止まりました。",
    badAddressValue: (option, value, expected) =>
        `アドレスの ${option}=${value} は Zepha には使えません（${expected} が要ります）。` +
        `アドレスの ${option} を直すか、取り除いてください。`,
    answersRefused: (reason) =>
        `アドレスの答え（inputs=）は入力しませんでした（${reason}）。` +
        "入力画面に答えを打ち込むか、アドレスの inputs を直してください。",
    // アドレスの答えを入力しなかった理由（protocol.js の kAnswersRefusals）。
    answersRefusals: {
        controlCharacter: () => "答えに制御文字があります",
        tooLong: (r) => `${r.answer} 番目の答えが ${r.most} 文字を超えています`,
        notANumber: (r) =>
            `${r.answer} 番目の答えが数ではありません（0.5、12、1e-3 のように書きます）`,
        badMode: () =>
            "７番目の答え（モード）は 1（リアルタイム移動表示）か 2（Ｘ／Ｙ分割表示）です",
        wrongCount: (r) =>
            r.mode === 0
                ? `答えはモード 1 で８つ、モード 2 で７つです（${r.count} 個ではありません）`
                : `モード ${r.mode} の答えは${r.mode === 1 ? "８" : "７"}つです（` +
                  (r.count > 8 ? "９つ以上" : `${r.count} 個`) +
                  "ではありません）",
    },
    badAddress: (reason) => `このアドレスでは Zepha を始められません: ${reason}。`,
    seedDrawn: (seed) => `シード ${seed}（このページのために無作為に選びました）。`,
    seedFromAddress: (seed) => `シード ${seed}（アドレスから）。`,
    seedForStudent: (seed, base, k) =>
        `シード ${seed}（アドレスのシード ${base} に ${k} を足しました。生徒 ${k} の実行です）。` +
        `シード ${base} の多数回の実行の実行 ${k} と同じです。`,
    badStudent: "アドレスの student= は使いませんでした（整数と、アドレスの seed= が要ります）。",
    sameRunAgain: "この実行をもう一度",
    controlsGroup: "機械の操作",
    pause: "一時停止",
    resume: "再開",
    pauseTip: (keys) => `実行を一時停止・再開します（${keys.pauseResume}）`,
    step: "一歩",
    stepTip: (keys) => `一時停止中に衝突を一回だけ進めます（${keys.step}）`,
    slower: "遅く",
    slowerTip: (keys) => `速さを半分にします（${keys.slower}）`,
    faster: "速く",
    fasterTip: (keys) => `速さを二倍にします（${keys.faster}）`,
    theory: "理論値",
    theoryTip: (keys) =>
        `R のページに、この実行の値での R の期待値 √(E[R²]) を表示・消去します（${keys.theory}）`,
    pace: (pace) => (pace === 0 ? "最速" : `毎秒 ${pace}`),
    screenshot: "画面保存",
    screenshotTip: (keys, width, height) =>
        `表示中の画面を ${width} x ${height} の PNG で保存します（${keys.screenshot}）`,
    record: "記録",
    recordTip: "これまでの実行の数値を、衝突ごとに一行の CSV で保存します",
    sound: "音",
    soundOn: "音あり",
    soundOff: "音なし",
    soundTip: "ベルの音を出すか出さないかを切り替えます",
    restart: "やり直し",
    restartTip: "新しいシードで Zepha を最初から始めます",
    share: "共有",
    shareTip: (keys) =>
        `画面の実行のリンク（コピーするか、QR コードで読み取ります）（${keys.share}）`,
    shareTitle: "この実行のリンク",
    shareLink: "リンク",
    shareCopy: "リンクをコピー",
    shareCopied: "リンクをコピーしました。",
    shareSelected: "リンクを選択しました。Ctrl+C でコピーしてください。",
    shareCode: "リンクの QR コード",
    shareTooLong: "リンクが長すぎて QR コードにできません。",
    saved: (name) => `${name} を保存しました。`,
    screenshotFailed: "画面を保存できませんでした。",
    recordFailed: "記録を作れませんでした。ブラウザのメモリが足りません。",
    recordCut: (name) =>
        `${name} を保存しましたが、途中までです。ページが記録するのは一回の開始につき最初の百万回の衝突まで、` +
        "ブラウザのメモリが足りなければそれより少なくなります。",
    announcePaused: "一時停止しました。",
    announceResumed: "再開しました。",
    announceStepped: "衝突を一回進めて、また止まりました。",
    announcePace: (pace) => (pace === 0 ? "最速にしました。" : `毎秒 ${pace} 回にしました。`),
    announceTheoryShown: "理論値を表示しました。",
    announceTheoryHidden: "理論値を消しました。",
    wholePixelsTip:
        "画面の一画素を、表示の画素の整数倍だけで拡大します。どの画素も正確な正方形のままですが、" +
        "画面は使える広さより小さくなることがあります",
    manyRuns: "多数回の実行",
    manyRunsTip: "画面の下のラボへ移ります。同じモデルを何回も実行し、理論と比べます",
    helpButton: "ヘルプ",
    helpTip: (keys) => `キー、マウスとタッチ、オプション、言語の説明（${keys.help}）`,
    helpTitle: "ヘルプ: キー、マウス、オプション",
    helpClose: "閉じる",
    helpDialog: (keys, columns) => `
        <h3>プログラムのキー</h3>
        <ul>
          <li>入力欄: 値を入力して <kbd>Enter</kbd> を押します。<kbd>Backspace</kbd> で直せます。</li>
          <li>確認のボタン: <kbd>Enter</kbd> か <kbd>Y</kbd> で実行、<kbd>N</kbd> で入力し直し、
            <kbd>X</kbd> で終了（そのあと <kbd>Y</kbd> で終了、<kbd>N</kbd> で入力に戻ります）。</li>
          <li>実行中: <kbd>Space</kbd> でもう一方のページ（軌跡か R のグラフ）、<kbd>D</kbd>
            で次のキーまで値を表示します。</li>
          <li>実行が終わったら: どれかのキーで終わりのメニューが開きます。<kbd>G</kbd> か
            <kbd>Enter</kbd> でグラフのページ、<kbd>R</kbd> で R のページ、<kbd>X</kbd> で終了です。</li>
        </ul>
        <h3>マウスとタッチ</h3>
        <ul>
          <li>画面に描かれたボタンは、キーの代わりにクリックかタップで押せます。</li>
          <li>画面の上でマウスのボタンか指を押したままにすると、実行が止まります。</li>
          <li>スマートフォンやタブレットでは、画面の下のキーでキーを送れます。
            <kbd>キー</kbd> のボタンで出したり隠したりできます。</li>
        </ul>
        <h3>ページのキー</h3>
        <p>これらはプログラムには届きません。</p>
        <ul>
          <li><kbd>${keys.pauseResume}</kbd> 一時停止・再開、<kbd>${keys.step}</kbd> 一時停止中に衝突を一回、
            <kbd>${keys.slower}</kbd> と <kbd>${keys.faster}</kbd> 速さを半分・二倍にします。</li>
          <li><kbd>${keys.theory}</kbd> か「理論値」で、R のページにこの実行の値での R の期待値
            √(E[R²]) を表示・消去します。</li>
          <li><kbd>${keys.screenshot}</kbd> 画面保存、<kbd>${keys.fullScreen}</kbd> 全画面、
            <kbd>${keys.help}</kbd> このヘルプ（<kbd>Esc</kbd> か <kbd>${keys.help}</kbd> で閉じます）。</li>
          <li><kbd>Tab</kbd> で画面からページのボタンに移ります。</li>
        </ul>
        <h3>オプションと言語</h3>
        <ul>
          <li>アドレスの <code>?seed=N</code> で同じ実行を繰り返せます（0 から 65535）。
            <code>?speed=N</code> は毎秒の衝突の回数です（0 で最速）。<code>?theory=1</code>
            で R のページに R の期待値を表示して始めます。</li>
          <li><code>?lang=ja</code> か <code>?lang=en</code> でプログラムとページの言語を選べます。
            上の言語のリンクで切り替えると、最初から始まります。</li>
          <li>授業では <code>?inputs=1,10,5,1,90,0,1,50</code> で入力画面の答え（８つ、Ｘ／Ｙ分割表示では７つ）を
            打ち込み、確認のボタンで止まります。<code>&amp;go=1</code> で OK も押します。
            <code>&amp;student=K</code> はシードに K を足します。<kbd>${keys.share}</kbd> か「共有」で、
            画面の実行のリンクと QR コードを出します。すぐ使えるリンク:
            <code>?seed=7&amp;inputs=1,10,5,1,90,0,1,500</code>、
            <code>?seed=7&amp;inputs=1,100,10,0,0,0,1,3000&amp;go=1&amp;speed=240</code>、
            <code>?seed=2024&amp;inputs=1,10,5,0,0,0.05,2&amp;student=1</code>。</li>
          <li>多数回の実行: <code>?lab=0.1,100,10,0,0,0,1000,1000,7,program</code> で
            mt、mb、ut、vb、ai、ax、実行回数、1 回の衝突回数、シード（空欄: 時計）、
            乱数（<code>program</code> か <code>independent</code>）を入れた「多数回の実行」を開きます。
            「実行」で始まります。そこの「共有」でその値のリンクを出します。</li>
          <li>コンピュータで動かすプログラムは <code>--seed</code>、<code>--speed</code>、
            <code>--lang</code> を受け付け、ウィンドウの中で F1 を押すとヘルプが出ます。</li>
        </ul>
        <h3>記録の列</h3>
        <p>「記録」は衝突ごとに一行を、次の名前の列で保存します。</p>
        <dl>${columns.map((name) => `<dt><code>${name}</code></dt><dd>${ja.recordColumn[name]}</dd>`).join("")}</dl>
    `,
    recordColumn: {
        collision: "衝突の番号。実行の最初の衝突が 1",
        an: "微量分子が来る向き。ラジアン（X 軸から 0 から 2π）で、乱数で決まります",
        ac: "衝突で二つの分子の相対速度が回る角度。ラジアンで、乱数で決まります",
        x: "衝突のあとのブラウン分子の X 座標（0 から始まります）",
        y: "その Y 座標",
        vx: "その速度の X 成分",
        vy: "その速度の Y 成分",
        r: "出発点からの距離 R",
    },
    // The help under the picture, as markup (see en.js).
    help: (keys) => `
        <p id="description">Zepha はブラウン運動を見せます。ブラウン分子に、まわりの気体の微量分子があらゆる方向から
          一定の速さで飛んできて、一回ずつ衝突します。入力画面に実行の値を入力して確かめると、ブラウン分子の軌跡
          （または速度の二つの成分の変化）が衝突ごとに伸びていきます。二枚目のページには、出発点からの距離 R が
          衝突回数に対して描かれます。</p>
        <h2>入力画面の八つの質問</h2>
        <p>数を入力して、そのたびに <kbd>Enter</kbd> を押します。小数点（<kbd>.</kbd>）、マイナス、指数
          （<kbd>e</kbd>、たとえば 1e3）が使えます。<kbd>Backspace</kbd> で直せます。</p>
        <ol>
          <li><q>微量分子の質量は？</q> 微量分子一つの質量 mt。</li>
          <li><q>ブラウン分子の質量は？</q> ブラウン分子の質量 mb。</li>
          <li><q>微量分子の初期速度ベクトルは？</q> 微量分子の速さ ut。どの微量分子もこの速さで飛んできます。</li>
          <li><q>ブラウン分子の初期速度ベクトルは？</q> ブラウン分子の最初の速さ vb。</li>
          <li><q>Ｘ軸からの角度は？</q> 最初の向き ai（度）。画面の Y 軸は下向きなので、角度は画面の上で
            Ｘ軸から時計回りに測ります。30 度ならＸ軸より下へ進みます。</li>
          <li><q>Ｘ軸方向　外力？</q> 衝突のたびにブラウン分子のＸ方向の速度 vx に足す量 ax。質量によらず同じ量が
            足されます（なければ 0）。</li>
          <li><q>リアルタイム移動…１　Ｘ／Ｙ分割表示…２</q> 表示の種類。1 はリアルタイム移動で軌跡が伸びていき、
            2 はＸ／Ｙ分割表示でＸとＹの速度の変化を上下に並べて描きます。</li>
          <li><q>何回繰り返しますか？</q> 衝突の回数。リアルタイム移動のときだけ聞かれます。Ｘ／Ｙ分割表示は
            いつも 550 回です。</li>
        </ol>
        <h2>キー</h2>
        <ul>
          <li>入力のあと: <kbd>Enter</kbd> か <kbd>Y</kbd> で実行、<kbd>N</kbd> で入力し直し、<kbd>X</kbd>
            で終了（続けて <kbd>Y</kbd> と <kbd>Enter</kbd> で終了、<kbd>N</kbd> と <kbd>Enter</kbd> で入力画面へ）。</li>
          <li>実行中: <kbd>Space</kbd> でもう一方のページ（軌跡か R のグラフ）、<kbd>D</kbd> で次のキーまで値を表示。
            マウスのボタンか指で画面を押している間は一時停止します。</li>
          <li>実行が終わったら: どれかのキー（画面のキーでは <kbd>続ける</kbd>）で最後のメニューが開きます。
            <kbd>G</kbd> でグラフのページ、<kbd>R</kbd> で R のグラフ、<kbd>X</kbd> で終了。</li>
          <li>画面のボタンはキーの代わりにクリックやタップで押せます。<kbd>Tab</kbd> で画面からページのボタンへ移り、
            <kbd>${keys.fullScreen}</kbd> で画面だけを全画面に表示します。</li>
          <li>スマートフォンやタブレットでは画面の下にキーが出ます。ほかの機器では <kbd>キー</kbd> ボタンで出せます。</li>
        </ul>
        <p>アドレスに <code>?seed=N</code> を付けると同じ実行をもう一度、<code>?speed=N</code> で毎秒の衝突回数
          （0: 制限なし）。<code>?lang=en</code> で英語。<a data-source>ソース</a></p>
    `,
    // The "Many runs" panel.
    lab: {
        heading: "多数回の実行",
        intro:
            "プログラムと同じ衝突モデルを何回も実行します。k 番目の実行はシード S + k の" +
            "プログラムの実行とまったく同じで、モデルの厳密な期待値と比べます。",
        fields: {
            mt: "微量分子の質量 (mt)",
            mb: "ブラウン分子の質量 (mb)",
            ut: "微量分子の速さ (ut)",
            vb: "初速 (vb)",
            angle: "初速の向き、度 (ai)",
            push: "衝突ごとに vx に足す量 (ax)",
            runs: "実行回数",
            collisions: "1 回の衝突回数",
            seed: "実行 0 のシード（空欄: 時計）",
            draws: "乱数",
            "chosen-run": "平均に重ねて描く実行の番号",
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
        refused: (reason) => "実行できません: " + reason + "。",
        refusals: {
            notAReal: (r) =>
                `${r.field}: 「${r.value}」は数として使えません（0.5、12、1e-3 のように書きます）`,
            notAWholeNumber: (r) =>
                `${r.field}: 「${r.value}」は ${r.minimum} から ${r.maximum} までの整数ではありません`,
            tooManyProgramRuns: (r) =>
                `${r.field}: プログラムのシードは ${r.maximum} 個なので、それより多いと同じ実行を` +
                "繰り返します。もっと多くするには乱数を「独立」にしてください",
            noMass: "質量 mt と mb はどちらも 0 以上で、両方とも 0 にはできません",
            massesTooLarge: "質量 mt と mb が大きすぎて、その和が数で表せません",
            tooMuchMemory: (r) =>
                `${r.field}: 約 ${r.megabytes} MB のメモリが要り、許される ${r.limitMegabytes} MB ` +
                "を超えます。少なくしてください",
            tooLong: (r) =>
                `${r.cores} コアで約 ${fixed(r.seconds / 3600, 2)} 時間かかり、1 時間の制限を` +
                "超えます。実行回数か衝突回数を少なくしてください",
            pageMemory: (r) => `${r.field}: このページのメモリが足りません`,
            other: (r) => r.reason,
        },
        workerFailed: "ラボの作業が失敗しました",
        started: (runs, collisions, seconds) =>
            "衝突 " +
            collisions +
            " 回の実行を " +
            runs +
            " 回（1 コアで約 " +
            fixed(seconds, 2) +
            " 秒）…",
        progress: (done, runs) =>
            runs + " 回中 " + done + " 回（" + Math.floor((100 * done) / runs) + "%）",
        finished: (runs, seconds) =>
            runs + " 回の実行が " + fixed(seconds, 3) + " 秒で終わりました。",
        stopped: (done, runs) => runs + " 回中 " + done + " 回で停止しました。",
        noCsv: "表がこのページのメモリに収まりません。",
        filled: "プログラムに最後に入力した値です。",
        fromLink: "リンクの値です。「実行」を押すと実行します。",
        badLink:
            "アドレスの lab= は使いませんでした。コンマで区切った１０個の値が要ります: " +
            "mt、mb、ut、vb、ai、ax、実行回数、1 回の衝突回数、シード（空欄: 時計）、" +
            "乱数（program か independent）。１１個目に選んだ実行（または none）も置けます。" +
            "下の多数回の実行は元の値のままです。",
        share: "この実行を共有",
        shareTip: "この値のリンク（コピーするか、QR コードで読み取ります）",
        shareTitle: "この多数回の実行のリンク",
        // The explanation under the plot; {name} stands for a figure of the runs (figures.js).
        explanation: {
            band:
                "赤い線は {runs} 回の実行の各衝突後の R² の平均、灰色の帯はその平均 ± 標準誤差の 2 倍" +
                "（実行間の R² のばらつきを √{runs} で割ったもの）で、厳密な期待値はおよそ 20 回に 19 回" +
                "この帯に入るはずです。今回は {collisions} 個の衝突回数のうち {inside}" +
                " 個で入りました。紺の破線がその期待値で、衝突の規則だけから求めたものです（docs/theory.md）。",
            spread:
                "水色の帯は実行の中央 90 % です。各衝突回数で、実行の R² の 5 % がこの帯より下に、" +
                "5 % が上にあり、一つの実行が平均からどれだけ離れうるかを示します。",
            chosenRun:
                "緑の線はそのうちの一つ、実行 {chosenRun} そのものの各衝突後の R² で、平均よりずっと" +
                "大きく揺れますが、たいていは水色の帯の中にあります。",
            relaxation:
                "衝突のたびに平均速度の 1 − z = {relaxation} が残ります（z = mt/(mb + mt) = " +
                "{z}）。",
            fromRest:
                "ブラウン分子は静止から始まるので、はじめは速度そのものが衝突ごとにゆらぎながら育ち、" +
                "R² は約 1/z ≈ {persistence} 回まで n³ のように増えます。その後は一歩一歩が互いを忘れて、" +
                "R² は拡散と同じく直線的に増えます。",
            straight:
                "ブラウン分子は初速 vb = {vb} で動き出し、最初の 1/z ≈ {persistence} 回ほどは" +
                "その初速でほぼまっすぐ進むので、R² は n² のように増えます。その後は一歩一歩が互いを" +
                "忘れて、R² は拡散と同じく直線的に増えます。",
            slowStart:
                "ブラウン分子の初速 vb = {vb} は平衡の速さ √(mt/mb) ut = {equilibriumSpeed} より" +
                "小さく、最初の約 {wanderFrom} 回は初速に運ばれて R² は n² のように増え、その後は" +
                "速度そのもののゆらぎで約 1/z ≈ {persistence} 回まで n³ のように増えます。その後は" +
                "一歩一歩が互いを忘れて、R² は拡散と同じく直線的に増えます。",
            quick:
                "速度は 1/z ≈ {persistence} 回の数倍のうちに出発時の向きを忘れ、その後 R² は" +
                "拡散と同じく直線的に増えます。",
            pushAside: "（これは ax を除いた動きです。ax によるドリフトは次のとおりです。）",
            push:
                "衝突のたびに vx に ax = {push} を足すと、平均速度は約 1/z 回でドリフト ax/z = " +
                "{driftX} に落ち着きます。その後ドリフトの分の R² は n² のように、拡散の分は n " +
                "のように増えます。",
            driftAtOnce: "今回は最初の衝突からドリフトが拡散を上回っています。",
            driftLater: "曲線は約 {bend} 回の衝突でドリフトが拡散を追い越すと、再び上に曲がります",
            beyondRun: "（今回の {collisions} 回より先）。",
            withinRun: "。",
            speed:
                "{collisions} 回の衝突の後、R² の平均は {r2} ± {r2se}、理論値は " +
                "{r2theory}（標準誤差の {deviation} 倍のずれ）。速さの二乗の平均は " +
                "{v2} ± {v2se}、理論値は {v2theory}",
            equipartition: "で、(mt/mb) ut² = {stationaryV2} に近づきます（エネルギー等分配）",
            speedEnd: "。",
        },
    },
};
