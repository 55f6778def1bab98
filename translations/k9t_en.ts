<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>k9t::Captions</name>
    <message>
        <source>步距角</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>驱动器细分</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动频率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加减频率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>螺距</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>机械零点信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动速度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行距离</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动方向</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单次运行到位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正限位信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反限位信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程启动信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程停止（急停）信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>坐标</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程总步数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行方向</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>速度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>距离</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出开/关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本步运行完延时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>循环起始步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>循环结束步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>步循环次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在运行的步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入1状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入2状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入3状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入4状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入5状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出1状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程循环次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出2状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出3状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>往返次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>波特率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0相对/1绝对</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正转启动信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反转启动信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程读取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数清零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程停止（急停）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回数据零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单次运行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回机械零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>坐标清零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出1开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出1关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出2开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出2关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出3开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出3关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上一步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下一步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数初始化</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电机%1%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1（低16位）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1（高16位）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::CommControl</name>
    <message>
        <source>串口号 %1 无效：没有对应的串口设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>尚未设定通信参数：请先在主界面输入串口号、设备ID号和波特率，再点击“设定”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通信波特率“%1”无效：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通信参数“%1”无效：应为“波特率,N,8,1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通信波特率必须是以下之一：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::Files</name>
    <message>
        <source>这是一个文件夹，不是普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这是一个设备，不是普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这是一个 FIFO（命名管道），不是普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这是一个套接字，不是普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘或文件夹是只读的</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘读写出错</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入文件%1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>。原有文件保持不变</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>，未写入任何内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件夹%1不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取文件%1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件太大：超过 %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>字节</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::FrameWords</name>
    <message>
        <source>读寄存器(03)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写线圈(05)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写寄存器(06)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写多个寄存器(16)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>功能码 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>地址 %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CRC 正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CRC 错误（收到 %1，应为 %2）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>值 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>异常应答，%1，异常码 %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，%2，数量 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1应答，%2 个寄存器，%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>断开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无效值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，%2，值 %3（%4）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，%2，值 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不足一帧（%1 字节）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从站 %1，%2，%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从站 %1，%2，长度不足（应为 %3 字节，只有 %4 字节）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从站 %1，%2，长度不符（应为 %3 字节，实为 %4 字节）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::SerialLine</name>
    <message>
        <source>（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开串口 %1：不是串口设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口 %1 不接受通信参数 %2,N,8,1：%3（%4）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口 %1 已断开：%2（%3）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口号为空：请输入串口号（例如 4）或串口设备名（例如 /dev/ttyUSB0）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口号必须在 0 到 255 之间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备正被其他程序占用，或没有访问权限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备已经打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备未打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写入失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取失败，设备可能已被拔出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备已不可用，USB 转换器可能已被拔出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是串口设备，或不支持这些参数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开串口 %1：%2（%3）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开串口 %1：当前用户没有访问这个串口的权限（%2）。
在 Linux 上，请把当前用户加入 %3 组：在终端中执行
    sudo usermod -aG %3 $USER
然后注销并重新登录（或重启电脑），再点击“设定”。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::StatusStrip</name>
    <message>
        <source>通信监视 F12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开通信监视窗口：每一帧的时间、字节和含义</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”未确认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无应答 %1 秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通信正常</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>等待应答</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口：未设定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口 %1  %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求 %1   应答 %2   CRC 错误 %3   长度错误 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   发送失败 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   拒绝 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   未确认 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>响应 %1 ms   平均 %2 ms</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::TrafficMonitor</name>
    <message>
        <source>发送</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>应答已接受</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>过期应答（未采用）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>丢弃的字节</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>长度不足</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未确认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 字节不属于任何应答，已丢弃</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  Form%2  ! 未确认  “%3”没有及时应答，命令可能已经执行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通信监视</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂停</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清空</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>仅错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最多保留</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>…… %1 条记录已不在缓存中，未能显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>继续</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通信记录-%1.txt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 行%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（已暂停）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::modbus</name>
    <message>
        <source>非法功能</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已接受，正在执行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>存储奇偶校验错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>异常码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
