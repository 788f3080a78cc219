-- Observed daily weather of a project's site: one row per project and day, written only by the
-- weather import function (as the service), read by members who may see the project.

create table if not exists public.project_weather_days (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid references public.workspaces (id) on delete cascade,
  weather_date date not null,
  rainfall_mm numeric,
  temperature_min_c numeric,
  temperature_max_c numeric,
  wind_speed_mph numeric,
  wind_gust_mph numeric,
  conditions text,
  source_name text,
  station_name text,
  notes text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (project_id, weather_date)
);

create index if not exists project_weather_days_project_date
  on public.project_weather_days (project_id, weather_date desc);

alter table public.project_weather_days enable row level security;

create policy project_weather_days_select on public.project_weather_days for select
  using (public.can_access_project(project_id, 'view'));

-- No write policies and no write privileges: the import function stores rows as the service.
revoke all on public.project_weather_days from anon;
revoke insert, update, delete, truncate, references, trigger on public.project_weather_days from authenticated;
