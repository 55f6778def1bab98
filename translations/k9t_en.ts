<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>k9t::Captions</name>
    <message>
        <source>步距角</source>
        <translation>step angle</translation>
    </message>
    <message>
        <source>驱动器细分</source>
        <translation>driver microsteps</translation>
    </message>
    <message>
        <source>启动频率</source>
        <translation>start frequency</translation>
    </message>
    <message>
        <source>加减频率</source>
        <translation>acceleration frequency</translation>
    </message>
    <message>
        <source>螺距</source>
        <translation>lead</translation>
    </message>
    <message>
        <source>机械零点信号</source>
        <translation>mechanical zero signal</translation>
    </message>
    <message>
        <source>停止模式</source>
        <translation>stop mode</translation>
    </message>
    <message>
        <source>手动速度</source>
        <translation>manual speed</translation>
    </message>
    <message>
        <source>运行距离</source>
        <translation>run distance</translation>
    </message>
    <message>
        <source>手动方向</source>
        <translation>manual direction</translation>
    </message>
    <message>
        <source>单次运行到位</source>
        <translation>single run in position</translation>
    </message>
    <message>
        <source>正限位信号</source>
        <translation>forward limit signal</translation>
    </message>
    <message>
        <source>反限位信号</source>
        <translation>reverse limit signal</translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>工程启动信号</source>
        <translation>Project start signal</translation>
    </message>
    <message>
        <source>工程停止（急停）信号</source>
        <translation>Project stop (emergency stop) signal</translation>
    </message>
    <message>
        <source>运行次数</source>
        <translation>Run count</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>coordinate</translation>
    </message>
    <message>
        <source>工程号</source>
        <translation>Project number</translation>
    </message>
    <message>
        <source>工程总步数</source>
        <translation>Total steps</translation>
    </message>
    <message>
        <source>启动输入</source>
        <translation>Start input</translation>
    </message>
    <message>
        <source>运行方向</source>
        <translation>direction</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>距离</source>
        <translation>distance</translation>
    </message>
    <message>
        <source>输出开/关</source>
        <translation>Output on/off</translation>
    </message>
    <message>
        <source>本步运行完延时</source>
        <translation>Delay after the step</translation>
    </message>
    <message>
        <source>循环起始步</source>
        <translation>Loop first step</translation>
    </message>
    <message>
        <source>循环结束步</source>
        <translation>Loop last step</translation>
    </message>
    <message>
        <source>步循环次数</source>
        <translation>Loop repetitions</translation>
    </message>
    <message>
        <source>当前步</source>
        <translation>Current step</translation>
    </message>
    <message>
        <source>正在运行的步</source>
        <translation>Running step</translation>
    </message>
    <message>
        <source>输入1状态</source>
        <translation>Input 1 state</translation>
    </message>
    <message>
        <source>输入2状态</source>
        <translation>Input 2 state</translation>
    </message>
    <message>
        <source>输入3状态</source>
        <translation>Input 3 state</translation>
    </message>
    <message>
        <source>输入4状态</source>
        <translation>Input 4 state</translation>
    </message>
    <message>
        <source>输入5状态</source>
        <translation>Input 5 state</translation>
    </message>
    <message>
        <source>输出1状态</source>
        <translation>Output 1 state</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>state</translation>
    </message>
    <message>
        <source>工程循环次数</source>
        <translation>Project loops</translation>
    </message>
    <message>
        <source>停止输入</source>
        <translation>Stop input</translation>
    </message>
    <message>
        <source>输出2状态</source>
        <translation>Output 2 state</translation>
    </message>
    <message>
        <source>输出3状态</source>
        <translation>Output 3 state</translation>
    </message>
    <message>
        <source>往返次数</source>
        <translation>round trips</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>0相对/1绝对</source>
        <translation>0 relative / 1 absolute</translation>
    </message>
    <message>
        <source>运行方式</source>
        <translation>run mode</translation>
    </message>
    <message>
        <source>正转启动信号</source>
        <translation>forward start signal</translation>
    </message>
    <message>
        <source>反转启动信号</source>
        <translation>reverse start signal</translation>
    </message>
    <message>
        <source>参数保存</source>
        <translation>Save parameters</translation>
    </message>
    <message>
        <source>工程读取</source>
        <translation>Read project</translation>
    </message>
    <message>
        <source>参数清零</source>
        <translation>Clear parameters</translation>
    </message>
    <message>
        <source>工程停止（急停）</source>
        <translation>Project stop (emergency stop)</translation>
    </message>
    <message>
        <source>正转</source>
        <translation>forward</translation>
    </message>
    <message>
        <source>反转</source>
        <translation>reverse</translation>
    </message>
    <message>
        <source>回数据零</source>
        <translation>return to data zero</translation>
    </message>
    <message>
        <source>单次运行</source>
        <translation>single run</translation>
    </message>
    <message>
        <source>工程启动</source>
        <translation>Project start</translation>
    </message>
    <message>
        <source>回机械零</source>
        <translation>return to mechanical zero</translation>
    </message>
    <message>
        <source>坐标清零</source>
        <translation>clear coordinate</translation>
    </message>
    <message>
        <source>输出1开</source>
        <translation>Output 1 on</translation>
    </message>
    <message>
        <source>输出1关</source>
        <translation>Output 1 off</translation>
    </message>
    <message>
        <source>输出2开</source>
        <translation>Output 2 on</translation>
    </message>
    <message>
        <source>输出2关</source>
        <translation>Output 2 off</translation>
    </message>
    <message>
        <source>输出3开</source>
        <translation>Output 3 on</translation>
    </message>
    <message>
        <source>输出3关</source>
        <translation>Output 3 off</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Previous step</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next step</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>参数初始化</source>
        <translation>Initialise parameters</translation>
    </message>
    <message>
        <source>电机%1%2</source>
        <translation>Motor %1 %2</translation>
    </message>
    <message>
        <source>%1（低16位）</source>
        <translation>%1 (low word)</translation>
    </message>
    <message>
        <source>%1（高16位）</source>
        <translation>%1 (high word)</translation>
    </message>
</context>
<context>
    <name>k9t::CommControl</name>
    <message>
        <source>串口号 %1 无效：没有对应的串口设备</source>
        <translation>Port number %1 is not valid: no serial device belongs to it</translation>
    </message>
    <message>
        <source>尚未设定通信参数：请先在主界面输入串口号、设备ID号和波特率，再点击“设定”</source>
        <translation>No line settings yet: enter the port, the device ID and the baud rate on the main screen, then press &quot;Set&quot;</translation>
    </message>
    <message>
        <source>通信波特率“%1”无效：%2</source>
        <translation>Baud rate &quot;%1&quot; is not valid: %2</translation>
    </message>
    <message>
        <source>通信参数“%1”无效：应为“波特率,N,8,1”</source>
        <translation>Line settings &quot;%1&quot; are not valid: they must read &quot;baud,N,8,1&quot;</translation>
    </message>
    <message>
        <source>通信波特率必须是以下之一：%1</source>
        <translation>The baud rate must be one of: %1</translation>
    </message>
</context>
<context>
    <name>k9t::Files</name>
    <message>
        <source>这是一个文件夹，不是普通文件</source>
        <translation>this is a folder, not a regular file</translation>
    </message>
    <message>
        <source>这是一个设备，不是普通文件</source>
        <translation>this is a device, not a regular file</translation>
    </message>
    <message>
        <source>这是一个 FIFO（命名管道），不是普通文件</source>
        <translation>this is a FIFO (named pipe), not a regular file</translation>
    </message>
    <message>
        <source>这是一个套接字，不是普通文件</source>
        <translation>this is a socket, not a regular file</translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation>this is not a regular file</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>磁盘或文件夹是只读的</source>
        <translation>the disk or folder is read-only</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>the file or folder does not exist</translation>
    </message>
    <message>
        <source>磁盘读写出错</source>
        <translation>the disk reported an input/output error</translation>
    </message>
    <message>
        <source>无法写入文件%1：%2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>文件夹%1不存在</source>
        <translation>the folder %1 does not exist</translation>
    </message>
    <message>
        <source>无法读取文件%1：%2</source>
        <translation>Cannot read the file %1: %2</translation>
    </message>
    <message>
        <source>无法写入文件%1：%2。原有文件保持不变</source>
        <translation>Cannot write the file %1: %2. The existing file is unchanged</translation>
    </message>
    <message>
        <source>%1，未写入任何内容</source>
        <translation>%1; nothing was written</translation>
    </message>
    <message>
        <source>文件太大：超过 %1 MB</source>
        <translation>the file is too large: more than %1 MB</translation>
    </message>
    <message>
        <source>文件太大：超过 %1 字节</source>
        <translation>the file is too large: more than %1 bytes</translation>
    </message>
</context>
<context>
    <name>k9t::FrameWords</name>
    <message>
        <source>读寄存器(03)</source>
        <translation>read registers (03)</translation>
    </message>
    <message>
        <source>写线圈(05)</source>
        <translation>write coil (05)</translation>
    </message>
    <message>
        <source>写寄存器(06)</source>
        <translation>write register (06)</translation>
    </message>
    <message>
        <source>写多个寄存器(16)</source>
        <translation>write registers (16)</translation>
    </message>
    <message>
        <source>功能码 %1</source>
        <translation>function %1</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>地址 %1 %2</source>
        <translation>address %1 %2</translation>
    </message>
    <message>
        <source>CRC 正确</source>
        <translation>CRC good</translation>
    </message>
    <message>
        <source>CRC 错误（收到 %1，应为 %2）</source>
        <translation>CRC bad (received %1, expected %2)</translation>
    </message>
    <message>
        <source>值 %1</source>
        <translation>values %1</translation>
    </message>
    <message>
        <source>异常应答，%1，异常码 %2 %3</source>
        <translation>exception reply, %1, code %2 %3</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>%1，%2，数量 %3</source>
        <translation>%1, %2, count %3</translation>
    </message>
    <message>
        <source>%1应答，%2 个寄存器，%3</source>
        <translation>%1 reply, registers: %2, %3</translation>
    </message>
    <message>
        <source>接通</source>
        <translation>on</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>off</translation>
    </message>
    <message>
        <source>无效值</source>
        <translation>invalid value</translation>
    </message>
    <message>
        <source>%1，%2，值 %3（%4）</source>
        <translation>%1, %2, value %3 (%4)</translation>
    </message>
    <message>
        <source>%1，%2，值 %3</source>
        <translation>%1, %2, value %3</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>不足一帧（%1 字节）</source>
        <translation>not a frame (%1 bytes)</translation>
    </message>
    <message>
        <source>从站 %1，%2，%3</source>
        <translation>slave %1, %2, %3</translation>
    </message>
    <message>
        <source>从站 %1，%2，长度不足（应为 %3 字节，只有 %4 字节）</source>
        <translation>slave %1, %2, cut short (%3 bytes expected, only %4)</translation>
    </message>
    <message>
        <source>从站 %1，%2，长度不符（应为 %3 字节，实为 %4 字节）</source>
        <translation>slave %1, %2, wrong length (%3 bytes expected, %4 received)</translation>
    </message>
</context>
<context>
    <name>k9t::SerialLine</name>
    <message>
        <source>串口</source>
        <translation>serial port</translation>
    </message>
    <message>
        <source>无法打开串口 %1：不是串口设备</source>
        <translation>Cannot open the serial port %1: it is not a serial device</translation>
    </message>
    <message>
        <source>串口 %1 不接受通信参数 %2,N,8,1：%3（%4）</source>
        <translation>The serial port %1 does not take the settings %2,N,8,1: %3 (%4)</translation>
    </message>
    <message>
        <source>串口 %1 已断开：%2（%3）</source>
        <translation>The serial port %1 was lost: %2 (%3)</translation>
    </message>
    <message>
        <source>串口号为空：请输入串口号（例如 4）或串口设备名（例如 /dev/ttyUSB0）</source>
        <translation>The port is empty: enter a port number (e.g. 4) or a serial device (e.g. /dev/ttyUSB0)</translation>
    </message>
    <message>
        <source>串口号必须在 0 到 255 之间</source>
        <translation>The port number must be from 0 to 255</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>the device does not exist</translation>
    </message>
    <message>
        <source>设备正被其他程序占用，或没有访问权限</source>
        <translation>the device is in use by another program, or access is denied</translation>
    </message>
    <message>
        <source>设备已经打开</source>
        <translation>the device is already open</translation>
    </message>
    <message>
        <source>设备未打开</source>
        <translation>the device is not open</translation>
    </message>
    <message>
        <source>写入失败</source>
        <translation>writing failed</translation>
    </message>
    <message>
        <source>读取失败，设备可能已被拔出</source>
        <translation>reading failed; the device may have been unplugged</translation>
    </message>
    <message>
        <source>设备已不可用，USB 转换器可能已被拔出</source>
        <translation>the device is gone; the USB adapter may have been unplugged</translation>
    </message>
    <message>
        <source>不是串口设备，或不支持这些参数</source>
        <translation>not a serial device, or it does not support these settings</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>the operation timed out</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>无法打开串口 %1：%2（%3）</source>
        <translation>Cannot open the serial port %1: %2 (%3)</translation>
    </message>
    <message>
        <source>无法打开串口 %1：当前用户没有访问这个串口的权限（%2）。
在 Linux 上，请把当前用户加入 %3 组：在终端中执行
    sudo usermod -aG %3 $USER
然后注销并重新登录（或重启电脑），再点击“设定”。</source>
        <translation>Cannot open the serial port %1: this user may not use it (%2).
On Linux, add this user to the group %3: in a terminal, run
    sudo usermod -aG %3 $USER
then log out and in again (or restart the computer), and press &quot;Set&quot;.</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>k9t::StatusStrip</name>
    <message>
        <source>通信监视 F12</source>
        <translation>Traffic monitor F12</translation>
    </message>
    <message>
        <source>打开通信监视窗口：每一帧的时间、字节和含义</source>
        <translation>Opens the traffic monitor: every frame&apos;s time, bytes and meaning</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>Port lost</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>“%1”未确认</source>
        <translation>&quot;%1&quot; not confirmed</translation>
    </message>
    <message>
        <source>无应答 %1 秒</source>
        <translation>No answer for %1 s</translation>
    </message>
    <message>
        <source>通信正常</source>
        <translation>Line good</translation>
    </message>
    <message>
        <source>等待应答</source>
        <translation>Waiting for an answer</translation>
    </message>
    <message>
        <source>串口：未设定</source>
        <translation>Port: not set</translation>
    </message>
    <message>
        <source>串口 %1  %2</source>
        <translation>Port %1  %2</translation>
    </message>
    <message>
        <source>串口 %1</source>
        <translation>Port %1</translation>
    </message>
    <message>
        <source>请求 %1   应答 %2   CRC 错误 %3   长度错误 %4</source>
        <translation>Requests %1   answers %2   CRC errors %3   length errors %4</translation>
    </message>
    <message>
        <source>   发送失败 %1</source>
        <translation>   send failed %1</translation>
    </message>
    <message>
        <source>   拒绝 %1</source>
        <translation>   refused %1</translation>
    </message>
    <message>
        <source>   未确认 %1</source>
        <translation>   not confirmed %1</translation>
    </message>
    <message>
        <source>响应 %1 ms   平均 %2 ms</source>
        <translation>Reply %1 ms   mean %2 ms</translation>
    </message>
</context>
<context>
    <name>k9t::TrafficMonitor</name>
    <message>
        <source>发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>发送失败</source>
        <translation>send failed</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>received</translation>
    </message>
    <message>
        <source>应答已接受</source>
        <translation>answer taken</translation>
    </message>
    <message>
        <source>过期应答（未采用）</source>
        <translation>late answer (not used)</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>丢弃的字节</source>
        <translation>dropped bytes</translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>长度不足</source>
        <translation>cut short</translation>
    </message>
    <message>
        <source>未确认</source>
        <translation>not confirmed</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>notice</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>%1 字节不属于任何应答，已丢弃</source>
        <translation>%1 bytes belong to no answer; dropped</translation>
    </message>
    <message>
        <source>%1  Form%2  ! 未确认  “%3”没有及时应答，命令可能已经执行</source>
        <translation>%1  Form%2  ! not confirmed  &quot;%3&quot; got no answer in time; the command may have been carried out</translation>
    </message>
    <message>
        <source>通信监视</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>仅错误</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source> 行</source>
        <translation> lines</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>最多保留</source>
        <translation>Keep at most</translation>
    </message>
    <message>
        <source>…… %1 条记录已不在缓存中，未能显示</source>
        <translation>…… %1 entries are no longer kept and cannot be shown</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>通信记录-%1.txt</source>
        <translation>traffic-%1.txt</translation>
    </message>
    <message>
        <source>%1 行%2</source>
        <translation>%1 lines%2</translation>
    </message>
    <message>
        <source>（已暂停）</source>
        <translation> (paused)</translation>
    </message>
</context>
<context>
    <name>k9t::modbus</name>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>已接受，正在执行</source>
        <translation>acknowledged, in progress</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>slave device busy</translation>
    </message>
    <message>
        <source>存储奇偶校验错误</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>异常码</source>
        <translation>exception code</translation>
    </message>
</context>
</TS>
